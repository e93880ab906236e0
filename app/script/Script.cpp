/*
 * Turns script text into a list of typed steps, or throws at the first line that is not one. Load
 * reads a file and hands its bytes to Parse, which cuts them into lines; Words splits a line into
 * words, and ParseStep picks the step by the first word and checks its arguments through the small
 * converters. Those helpers throw Bad with a reason alone, and Parse adds the line number and step
 * text to make a ScriptError. Object and scene names are not looked up here, so a wrong one shows
 * when the step runs.
 */
#include "app/script/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

#include "app/script/Iso8601.h"

namespace inchworm {
namespace {

constexpr double kMaxSeconds = 24 * 3600;          // waits and timeouts
constexpr double kMaxClockAdvance = 3650.0 * 86400;
constexpr long kMaxFrames = 10'000'000;
constexpr float kMaxDrag = 100'000;                // pixels
constexpr size_t kMaxValueBytes = 1024;

struct Bad {
    std::string reason;
};

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 starts a two-byte character, and a stray
        // continuation byte such as 0x80 gives 0 and is refused. The second test stops a character
        // cut off at the end.
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is the smallest code point that needs n bytes, so longer spellings are refused: C0
        // 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are no characters
        // either.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Splits a line into words; the comment and what follows it are dropped. `text` gets the step as
// written without the comment.
std::vector<std::string> Words(std::string_view line, std::string& text) {
    std::vector<std::string> words;
    // end stays just past the last word, so text keeps the quotes and inner blanks as written but
    // no trailing blanks.
    size_t i = 0, end = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        bool quoted = false;
        while (i < line.size()) {
            const char c = line[i];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else if (c == '\\') {
                    if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\'))
                        throw Bad{"only \\\" and \\\\ may follow a backslash"};
                    w += line[++i];
                } else {
                    w += c;
                }
            } else if (c == ' ' || c == '\t' || c == '#') {
                break;
            } else if (c == '"') {
                // A quote may open in the middle of a word and only switches the mode: ab"c d"e is
                // the single word abc de.
                quoted = true;
            } else {
                w += c;
            }
            ++i;
        }
        if (quoted) throw Bad{"unterminated quote"};
        end = i;
        // An empty pair of quotes still makes a word, which is how an empty text or value can be
        // written.
        words.push_back(std::move(w));
    }
    const size_t start = line.find_first_not_of(" \t");
    text = start == std::string_view::npos || end <= start ? std::string() : std::string(line.substr(start, end - start));
    return words;
}

// The whole word must be a finite number: "1.5s" leaves characters over, and from_chars itself
// would take "inf" and "nan". It takes no leading plus sign.
std::optional<double> Number(const std::string& s) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double Seconds(const std::string& s, const char* what) {
    const auto v = Number(s);
    if (!v || *v < 0 || *v > kMaxSeconds) throw Bad{std::string(what) + " must be seconds from 0 to 86400, got \"" + s + "\""};
    return *v;
}

long Integer(const std::string& s, long lo, long hi, const char* what) {
    long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi)
        throw Bad{std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" + s + "\""};
    return v;
}

float Pixels(const std::string& s) {
    const auto v = Number(s);
    if (!v || std::fabs(*v) > kMaxDrag) throw Bad{"a drag distance must be pixels within 100000, got \"" + s + "\""};
    return static_cast<float>(*v);
}

// Returns the text unchanged once its size and encoding are checked. ScriptRunner::Type relies on
// this, as it steps through the text by lead bytes without checking them again.
std::string Value(const std::string& s, const char* what) {
    if (s.size() > kMaxValueBytes) throw Bad{std::string(what) + " is longer than 1024 bytes"};
    if (!ValidUtf8(s)) throw Bad{std::string(what) + " is not valid UTF-8"};
    return s;
}

Script::PrefKey Pref(const std::string& key) {
    Script::PrefKey k;
    constexpr std::string_view kPlain = "plain:";
    if (key.starts_with(kPlain)) {
        k.plain = true;
        k.name = Value(key.substr(kPlain.size()), "a preference key");
        if (k.name.empty()) throw Bad{"\"plain:\" needs a key after it"};
        return k;
    }
    // The longest variable name the key begins with; the rest is its sub-name.
    size_t best = 0;
    // The longest match matters when one variable's name begins with another's, as the shorter
    // would leave the wrong sub-name. For "IsLevelOpened3" the name IsLevelOpened leaves "3". A
    // variable numbered above ShowAd would not be found.
    for (int i = 0; i <= static_cast<int>(MyPlayerPrefs::Variables::ShowAd); ++i) {
        const auto v = static_cast<MyPlayerPrefs::Variables>(i);
        const std::string_view n = MyPlayerPrefs::VariableName(v);
        if (n.size() > best && key.starts_with(n)) best = n.size(), k.variable = v;
    }
    if (best == 0) throw Bad{"unknown preference \"" + key + "\" (a game key name, or plain:KEY)"};
    k.subName = Value(key.substr(best), "a preference sub-name");
    return k;
}

// w[0] is the step word, so the arguments number one less than the words. w must not be empty, or
// the subtraction would wrap round; Parse skips lines without words.
void Count(const std::vector<std::string>& w, size_t least, size_t most, const char* usage) {
    if (w.size() - 1 < least || w.size() - 1 > most) throw Bad{std::string("expected \"") + usage + "\""};
}

Script::Step ParseStep(const std::vector<std::string>& w) {
    using Op = Script::Op;
    Script::Step s;
    const std::string& op = w[0];
    // at is the index of the optional last word: "until-scene Menu" has two words, so index 2 is
    // missing and the default of 30 applies, while "until-scene Menu 5" gives 5.
    auto timeout = [&](size_t at) { return w.size() > at ? Seconds(w[at], "a timeout") : Script::kDefaultTimeout; };
    if (op == "wait") {
        Count(w, 1, 1, "wait S");
        s.op = Op::Wait, s.seconds = Seconds(w[1], "a wait");
    } else if (op == "frames") {
        Count(w, 1, 1, "frames N");
        s.op = Op::Frames, s.frames = Integer(w[1], 0, kMaxFrames, "a frame count");
    } else if (op == "click") {
        Count(w, 1, 1, "click NAME");
        s.op = Op::Click, s.name = w[1];
    } else if (op == "race-bot") {
        Count(w, 0, 0, "race-bot");
        s.op = Op::RaceBot;
    } else if (op == "tap") {
        Count(w, 0, 0, "tap");
        s.op = Op::Tap;
    } else if (op == "key") {
        Count(w, 1, 1, "key NAME");
        s.op = Op::Key, s.name = Value(w[1], "a key name");
        if (s.name.empty() || s.name.size() > 64) throw Bad{"a key name must be 1 to 64 bytes"};
    } else if (op == "type") {
        Count(w, 1, 1, "type TEXT");
        s.op = Op::Type, s.value = Value(w[1], "the text");
    } else if (op == "drag") {
        Count(w, 3, 3, "drag NAME DX DY");
        s.op = Op::Drag, s.name = w[1], s.dx = Pixels(w[2]), s.dy = Pixels(w[3]);
    } else if (op == "until-scene") {
        Count(w, 1, 2, "until-scene NAME [S]");
        s.op = Op::UntilScene, s.name = w[1], s.seconds = timeout(2);
    } else if (op == "until-active") {
        Count(w, 1, 2, "until-active NAME [S]");
        s.op = Op::UntilActive, s.name = w[1], s.seconds = timeout(2);
    } else if (op == "until-inactive") {
        Count(w, 1, 2, "until-inactive NAME [S]");
        s.op = Op::UntilInactive, s.name = w[1], s.seconds = timeout(2);
    } else if (op == "until-text") {
        Count(w, 2, 3, "until-text NAME TEXT [S]");
        s.op = Op::UntilText, s.name = w[1], s.value = Value(w[2], "the text"), s.seconds = timeout(3);
    } else if (op == "expect-text") {
        Count(w, 2, 2, "expect-text NAME TEXT");
        s.op = Op::ExpectText, s.name = w[1], s.value = Value(w[2], "the text");
    } else if (op == "expect-active") {
        Count(w, 2, 2, "expect-active NAME yes|no");
        if (w[2] != "yes" && w[2] != "no") throw Bad{"expected yes or no, got \"" + w[2] + "\""};
        s.op = Op::ExpectActive, s.name = w[1], s.active = w[2] == "yes";
    } else if (op == "expect-sprite") {
        Count(w, 2, 2, "expect-sprite NAME SPRITE");
        s.op = Op::ExpectSprite, s.name = w[1], s.value = Value(w[2], "the sprite name");
    } else if (op == "expect-pref" || op == "set-pref") {
        Count(w, 2, 2, op == "set-pref" ? "set-pref KEY VALUE" : "expect-pref KEY VALUE");
        s.op = op == "set-pref" ? Op::SetPref : Op::ExpectPref;
        s.pref = Pref(w[1]), s.name = w[1], s.value = Value(w[2], "the value");
    } else if (op == "clock") {
        Count(w, 1, 1, "clock +S, clock ISO-8601, clock run or clock stop");
        if (w[1] == "run" || w[1] == "stop") {
            s.op = w[1] == "run" ? Op::ClockRun : Op::ClockStop;
        } else if (w[1].starts_with('+')) {
            // The plus sign is cut off because Number refuses it; "+-5" then reads as -5 and fails
            // the range check.
            const auto v = Number(w[1].substr(1));
            if (!v || *v < 0 || *v > kMaxClockAdvance) throw Bad{"clock +S needs seconds up to ten years, got \"" + w[1] + "\""};
            s.op = Op::ClockAdvance, s.seconds = *v;
        } else {
            const auto t = ParseIso8601(w[1]);
            if (!t) throw Bad{"not a time like 2024-05-01T12:00:00Z: \"" + w[1] + "\""};
            s.op = Op::ClockSet, s.when = *t;
        }
    } else if (op == "seed") {
        Count(w, 1, 1, "seed N");
        s.op = Op::Seed;
        // The bounds are those of int32_t, so the cast to int loses nothing.
        s.seed = static_cast<int>(Integer(w[1], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "a seed"));
    } else if (op == "screenshot") {
        Count(w, 1, 1, "screenshot FILE");
        s.op = Op::Screenshot, s.name = w[1];
        if (s.name.empty()) throw Bad{"screenshot needs a file name"};
    } else {
        throw Bad{"unknown step \"" + op + "\""};
    }
    return s;
}

}  // namespace

ScriptError::ScriptError(int l, std::string st, std::string r)
    : std::runtime_error(l > 0 ? "failed at line " + std::to_string(l) + ": " + st + ": " + r : r),
      line(l), step(std::move(st)), reason(std::move(r)) {}

Script Script::Parse(std::string_view text) {
    Script script;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        ++number;
        // Lets files with Windows line ends parse the same; the carriage return would otherwise
        // join the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string written;
        try {
            if (line.size() > kMaxLineBytes) throw Bad{"line is longer than 4096 bytes"};
            const auto words = Words(line, written);
            // Blank and comment lines make no step but have been counted, so the numbers match the
            // file.
            if (words.empty()) continue;
            Step s = ParseStep(words);
            s.line = number;
            s.text = written;
            script.steps_.push_back(std::move(s));
        } catch (const Bad& bad) {
            const size_t start = line.find_first_not_of(" \t");
            // written is still empty when the line was too long or Words threw, so up to 80 bytes
            // from the first non-blank are shown instead.
            if (written.empty() && start != std::string_view::npos) written = line.substr(start, 80);
            throw ScriptError(number, written, bad.reason);
        }
    }
    return script;
}

Script Script::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(0, {}, "cannot read " + file.string());
    // One byte more than the limit is asked for, so a file of exactly 1 MiB passes and a larger
    // one is noticed without reading it whole.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets the eof and fail bits, not bad, so a short file is no error;
    // gcount tells how much was read.
    if (in.bad()) throw ScriptError(0, {}, "cannot read " + file.string());
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) throw ScriptError(0, {}, file.string() + " is larger than 1 MiB");
    return Parse(text);
}

}  // namespace inchworm
