/*
 * Keeps settings as text in two maps, one for defaults overlaid with the file's values and one for
 * this run's overrides, which win on lookup. Construction fills the first map from the defaults,
 * then parses the file over it and appends the defaults it lacks. The default keys fix the set of
 * known settings: lookups and changes for other keys throw. Saving a value rereads the file and
 * rewrites it line by line, so comments and unknown keys survive.
 */
#include "engine/platform/SettingsFile.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlatformError.h"

namespace engine {

namespace {

// Returns a view into the argument, so it must not outlive that text. Dropping '\r' lets files
// with CRLF line ends parse: " 5 \r" becomes "5".
std::string_view Trim(std::string_view s) {
    const char* space = " \t\r";
    size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

}  // namespace

bool SettingsFile::IsValidKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

SettingsFile::SettingsFile(std::filesystem::path path, const Defaults& defaults) : path_(std::move(path)) {
    // Must come before Load(), which accepts values just for keys already in the map. If a default
    // is listed twice, the last one wins.
    for (const auto& [key, value] : defaults) values_[key] = value;
    Load(defaults);
}

void SettingsFile::Load(const Defaults& defaults) {
    const std::string name = path_.string();
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        // On error file_size() returns the largest possible value, so a failed query also ends
        // here. Returning early skips the write-back below and leaves the file as it is.
        if (std::filesystem::file_size(path_, ec) > kMaxBytes || ec) {
            Log::Warning("settings file '" + name + "' is over " + std::to_string(kMaxBytes) +
                         " bytes or unreadable; using the default settings");
            return;
        }
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        // Tests the input stream, not the buffer: inserting an empty file sets failbit on the
        // buffer alone, so an empty file goes on to receive the defaults.
        if (!in) {
            Log::Warning("cannot read settings file '" + name + "'; using the default settings");
            return;
        }
        text = buffer.str();
    }

    std::set<std::string, std::less<>> seen;
    std::string_view rest = text;
    int lineNumber = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        size_t eq = line.find('=');
        // The first '=' splits the line, so "a = b = c" gives key "a" and value "b = c". Without
        // '=' the key is empty, which IsValidKey() rejects.
        std::string_view key = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, eq));
        if (!IsValidKey(key)) {
            Log::Warning("settings file '" + name + "' line " + std::to_string(lineNumber) +
                         " is not \"key = value\"; ignored");
            continue;
        }
        // Presence counts, not content: "name =" stores an empty value and its default is not
        // appended.
        seen.emplace(key);
        auto known = values_.find(key);
        if (known != values_.end()) known->second = std::string(Trim(line.substr(eq + 1)));
    }

    std::string missing;
    for (const auto& [key, value] : defaults)
        if (!seen.contains(key)) missing += key + " = " + value + "\n";
    if (missing.empty()) return;
    // Keeps the first appended setting from joining an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += missing;
    if (text.size() > kMaxBytes) return;  // the defaults still apply; the file just stays as it was
    try {
        AtomicFile::Write(path_, text);
    } catch (const PlatformError& e) {
        Log::Warning(std::string("cannot write the default settings: ") + e.what());
    }
}

// The reference points into a map; Set() on an overridden key removes the entry it refers to.
const std::string& SettingsFile::Get(std::string_view key) const {
    if (auto o = overrides_.find(key); o != overrides_.end()) return o->second;
    if (auto v = values_.find(key); v != values_.end()) return v->second;
    throw std::out_of_range("setting '" + std::string(key) + "' has no default");
}

void SettingsFile::Override(std::string_view key, std::string value) {
    if (!values_.contains(key)) throw std::out_of_range("setting '" + std::string(key) + "' has no default");
    overrides_[std::string(key)] = std::move(value);
}

bool SettingsFile::Set(std::string_view key, std::string value) {
    auto known = values_.find(key);
    if (known == values_.end()) throw std::out_of_range("setting '" + std::string(key) + "' has no default");
    // A line break inside the value would make its remainder parse as a separate line on the next
    // load.
    for (char& c : value)
        if (c == '\n' || c == '\r') c = ' ';
    value = std::string(Trim(value));
    // Memory changes before the file is touched, so the new value holds even when false is
    // returned. The override must go too, or Get() would keep returning it.
    known->second = value;
    overrides_.erase(std::string(key));

    const std::string name = path_.string();
    std::string text, out;
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        if (std::filesystem::file_size(path_, ec) > kMaxBytes || ec) {
            Log::Warning("settings file '" + name + "' is too large or unreadable; '" + std::string(key) + "' not saved");
            return false;
        }
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    bool written = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::string_view line = Trim(raw);
        const size_t eq = line.find('=');
        const bool comment = line.empty() || line.front() == '#' || line.front() == ';';
        // Every line with this key is rewritten, since the last one wins on load: "a = 1" and "a =
        // 2" both become "a = 3".
        if (!comment && eq != std::string_view::npos && Trim(line.substr(0, eq)) == key) {
            out += std::string(key) + " = " + value + "\n";
            written = true;
        } else {
            // Copies the untrimmed line, keeping indentation and any '\r'; a last line without a
            // newline gains one.
            out += std::string(raw) + "\n";
        }
    }
    // Covers a file that does not exist yet or never named this key.
    if (!written) out += std::string(key) + " = " + value + "\n";
    // Load() refuses a file over this limit, so writing one would lose all its settings on the
    // next run.
    if (out.size() > kMaxBytes) {
        Log::Warning("settings file '" + name + "' would grow over " + std::to_string(kMaxBytes) + " bytes; not saved");
        return false;
    }
    try {
        AtomicFile::Write(path_, out);
    } catch (const PlatformError& e) {
        Log::Warning("cannot save the setting '" + std::string(key) + "': " + e.what());
        return false;
    }
    return true;
}

}  // namespace engine
