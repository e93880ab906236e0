/*
 * Turns a recorded attempt into text and back, and moves that text to and from disk. Serialize
 * writes one item a line and folds runs of equal frame times and poses into counts; Parse reads
 * the same lines into a fresh Replay and stops at the first one it cannot accept, naming the line.
 * Load reads a file up to the size limit and hands it to Parse, while Save passes the output of
 * Serialize to an atomic file write. HashFile computes the level hash in the form that Parse
 * accepts.
 */
#include "app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "game/core/GameSettings.h"

namespace inchworm {
namespace {

// Nine significant digits are enough for a float to come back bit for bit, which an exact repeat
// needs: 1/60 is written as 0.0166666675.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Accepts a word only when the number uses all of it, so "12x" and an empty word are refused.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        // Read as a double first, so that a value too large for T can be seen and refused before
        // it is narrowed.
        const double v = std::strtod(s.c_str(), &end);
        if (s.empty() || end != s.c_str() + s.size()) return false;
        // A value beyond the float's range would become infinite, and could not be saved and read back.
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        // from_chars takes no leading plus sign or blank, no minus for an unsigned type, and
        // reports a value outside the type's range as an error.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    std::istringstream in(line);
    for (std::string w; in >> w;) parts.push_back(w);
    return parts;
}

}  // namespace

// Equal neighbours become one line with a count. Frame times 0.5, 0.5, 0.25 give j - i = 2 and
// then 1, so "frames 2 0.5" and "frames 1 0.25". The order of these lines matters, as Parse
// appends each run to what it already has.
std::string Replay::Serialize() const {
    std::ostringstream out;
    out << "inchworm-replay " << kVersion << "\n";
    out << "level " << level << "\nseed " << seed << "\nscreen " << screenWidth << " " << screenHeight << "\n";
    for (size_t i = 0; i < frameTimes.size();) {
        size_t j = i;
        while (j < frameTimes.size() && frameTimes[j] == frameTimes[i]) ++j;
        out << "frames " << (j - i) << " " << Num(frameTimes[i]) << "\n";
        i = j;
    }
    // The optional items are left out when they hold their default, and Parse then keeps the same
    // default from its fresh Replay.
    if (!levelHash.empty()) out << "levelhash " << levelHash << "\n";
    if (speed != 100) out << "speed " << speed << "\n";
    if (finishTime >= 0) out << "finish " << Num(finishTime) << "\n";
    for (size_t i = 0; i < poses.size();) {
        size_t j = i;
        while (j < poses.size() && poses[j] == poses[i]) ++j;
        out << "pose " << (j - i) << " " << Num(poses[i].x) << " " << (poses[i].bent ? 1 : 0) << "\n";
        i = j;
    }
    for (const auto& e : events) {
        switch (e.kind) {
            case ReplayEvent::Kind::Mouse:
                out << "mouse " << e.frame << " " << e.id << " " << e.phase << " " << Num(e.x) << " " << Num(e.y) << "\n";
                break;
            case ReplayEvent::Kind::Touch:
                out << "touch " << e.frame << " " << e.id << " " << e.phase << " " << Num(e.x) << " " << Num(e.y) << "\n";
                break;
            case ReplayEvent::Kind::Key: out << "key " << e.frame << " " << e.key << " " << e.phase << "\n"; break;
        }
    }
    return out.str();
}

// Goes line by line: the header must be the first line with any content, the other entries may
// then come in any order, except that events must be sorted by frame. The variant holds the Replay
// only if every check passed; otherwise it holds the message.
std::variant<Replay, std::string> Replay::Parse(const std::string& text, const std::string& name) {
    if (text.size() > kMaxBytes) return name + ": larger than " + std::to_string(kMaxBytes) + " bytes";
    Replay r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = false, sawLevel = false, sawSeed = false;
    int lastFrame = 0;
    auto fail = [&](const std::string& why) { return name + ":" + std::to_string(lineNo) + ": " + why; };
    while (std::getline(in, line)) {
        ++lineNo;
        // The comment is cut off before the split, so a line with nothing but a comment has no
        // words and is skipped, though it still counts in lineNo.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const auto w = Split(line);
        if (w.empty()) continue;
        if (!header) {
            int version = 0;
            if (w.size() != 2 || w[0] != "inchworm-replay" || !ParseNumber(w[1], version))
                return fail("expected \"inchworm-replay " + std::to_string(kVersion) + "\"");
            if (version != kVersion) return fail("unsupported version " + w[1] + " (this game plays version " + std::to_string(kVersion) + ")");
            header = true;
            continue;
        }
        const std::string& what = w[0];
        if (what == "level") {
            if (w.size() != 2 || !ParseNumber(w[1], r.level) || r.level < 0) return fail("level: expected a level index");
            sawLevel = true;
        } else if (what == "seed") {
            if (w.size() != 2 || !ParseNumber(w[1], r.seed)) return fail("seed: expected a 32-bit integer");
            sawSeed = true;
        } else if (what == "screen") {
            if (w.size() != 3 || !ParseNumber(w[1], r.screenWidth) || !ParseNumber(w[2], r.screenHeight) ||
                r.screenWidth < 1 || r.screenHeight < 1 || r.screenWidth > 16384 || r.screenHeight > 16384)
                return fail("screen: expected width and height in pixels");
        } else if (what == "frames") {
            size_t count = 0;
            float dt = 0;
            if (w.size() != 3 || !ParseNumber(w[1], count) || !ParseNumber(w[2], dt) || !(dt >= kMinFrameSeconds) ||
                dt > kMaxFrameSeconds)
                return fail("frames: expected a count and a frame length in seconds [0.0001..1]");
            // Subtracting keeps a count near the top of size_t from wrapping past the bound.
            if (count > kMaxFrames - r.frameTimes.size()) return fail("too many frames");
            // The count is held against the limit before this insert, so a short line with a huge
            // count cannot allocate without bound.
            r.frameTimes.insert(r.frameTimes.end(), count, dt);
        } else if (what == "levelhash") {
            // Only lower-case digits pass, which is how HashFile prints them; an upper-case hash
            // would never compare equal as text.
            if (w.size() != 2 || w[1].size() != 16 || w[1].find_first_not_of("0123456789abcdef") != std::string::npos)
                return fail("levelhash: expected 16 hex digits");
            r.levelHash = w[1];
        } else if (what == "speed") {
            if (w.size() != 2 || !ParseNumber(w[1], r.speed) ||
                std::find(std::begin(GameSettings::kAssistSpeeds), std::end(GameSettings::kAssistSpeeds), r.speed) ==
                    std::end(GameSettings::kAssistSpeeds))
                return fail("speed: expected 100, 80, 60 or 50");
        } else if (what == "finish") {
            if (w.size() != 2 || !ParseNumber(w[1], r.finishTime) || r.finishTime < 0)
                return fail("finish: expected the game seconds at the flag");
        } else if (what == "pose") {
            size_t count = 0;
            GhostPose pose;
            if (w.size() != 4 || !ParseNumber(w[1], count) || count == 0 || !ParseNumber(w[2], pose.x) ||
                (w[3] != "0" && w[3] != "1"))
                return fail("pose: expected a count, an x and 0 or 1");
            if (r.poses.size() + count > kMaxGhostPoses) return fail("too many poses");
            pose.bent = w[3] == "1";
            r.poses.insert(r.poses.end(), count, pose);
        } else if (what == "mouse" || what == "touch" || what == "key") {
            ReplayEvent e;
            const bool key = what == "key";
            // lastFrame starts at 0, so a negative frame is refused too. Equal numbers are fine,
            // since several events can belong to one frame. The order is needed because play-back
            // walks the list once and stops at the first event that is still to come.
            if (w.size() != (key ? 4u : 6u) || !ParseNumber(w[1], e.frame) || e.frame < lastFrame)
                return fail(what + ": expected a frame number (in order) and its fields");
            lastFrame = e.frame;
            if (key) {
                e.kind = ReplayEvent::Kind::Key;
                e.key = w[2];
                e.phase = w[3];
                if (e.phase != "down" && e.phase != "up") return fail("key: expected down or up");
                if (e.key.size() > 32) return fail("key: name too long");
            } else {
                e.kind = what == "mouse" ? ReplayEvent::Kind::Mouse : ReplayEvent::Kind::Touch;
                e.phase = w[3];
                if (!ParseNumber(w[2], e.id) || !ParseNumber(w[4], e.x) || !ParseNumber(w[5], e.y))
                    return fail(what + ": expected an id and a position");
                // A mouse id is a button from 0 to 2, while a finger id may be any 64-bit number,
                // as it is only a label.
                const bool ok = e.kind == ReplayEvent::Kind::Mouse
                                    ? (e.phase == "down" || e.phase == "up") && e.id >= 0 && e.id < 3
                                    : e.phase == "began" || e.phase == "moved" || e.phase == "ended";
                if (!ok) return fail(what + ": unknown button or phase");
            }
            if (r.events.size() >= kMaxEvents) return fail("too many events");
            r.events.push_back(std::move(e));
        } else {
            return fail("unknown entry \"" + what + "\"");
        }
    }
    if (!header) return name + ": empty, expected \"inchworm-replay " + std::to_string(kVersion) + "\"";
    if (!sawLevel) return name + ": no level line";
    if (!sawSeed) return name + ": no seed line";
    // Play-back falls back on the last frame time once it has used them all, so a Replay without
    // any must not get through.
    if (r.frameTimes.empty()) return name + ": no frames";
    return r;
}

std::variant<Replay, std::string> Replay::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    std::string text;
    char buf[1 << 16];
    // The last, shorter block makes read fail but still has a gcount above 0, so it is appended;
    // the read after it yields 0 and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each block, so an oversized file is given up at most one 64 KB block past
        // the limit instead of being read whole.
        if (text.size() > kMaxBytes) return path + ": larger than " + std::to_string(kMaxBytes) + " bytes";
    }
    return Parse(text, path);
}

// FNV-1a over the raw bytes: exclusive-or first, then multiply, wrapping at 64 bits. An empty file
// still gets 16 digits, cbf29ce484222325, so an empty string only comes from a file that cannot be
// opened.
std::string Replay::HashFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    uint64_t hash = 14695981039346656037ull;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            // Without the unsigned cast a byte of 0x80 or more could be sign-extended and flip the
            // upper bits of the hash.
            hash ^= static_cast<unsigned char>(buf[i]);
            hash *= 1099511628211ull;
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
    return out;
}

// Turns an exception from building or writing the text into false and a message; error may be null
// when the caller does not want the reason.
bool Replay::Save(const std::string& path, std::string* error) const {
    try {
        engine::AtomicFile::Write(path, Serialize());
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace inchworm
