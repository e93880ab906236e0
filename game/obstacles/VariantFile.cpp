/*
 * Turns the bytes of a variant file into a list of obstacle variants or a single error. Load reads
 * the file and hands the text to Parse, which checks size and JSON syntax and then lets a Reader
 * walk the tree. A Reader check either passes its value on or throws, so the first fault ends the
 * walk and the variants built so far are dropped; Parse catches the throw and returns it as its
 * result. Field paths grow on the way down, so an error can point at the exact entry.
 */
#include "game/obstacles/VariantFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFault.h"

namespace {

using nlohmann::json;

// Thrown inside the reader only; Parse turns it into its result.
struct ReadFailure {
    VariantFileError error;
};

// An empty path gives the key alone, so top-level fields have no leading dot; "variants[1]" and
// "name" give "variants[1].name". The key can come from the file itself when an unknown field is
// reported.
std::string Join(const std::string& path, std::string_view key) {
    const std::string shown = engine::JsonKeyShown(key);
    return path.empty() ? shown : path + "." + shown;
}

std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// An empty field drops the middle part of the message, as in "a.json: is a folder" against
// "a.json: version: expected 1".
VariantFileError MakeError(const std::string& file, const std::string& field, const std::string& detail) {
    return {file, field, file + ": " + (field.empty() ? std::string() : field + ": ") + detail};
}

class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Being noreturn, it lets the checks below go on without an else, and lets ReadParameter end
    // in a call to it without returning a value.
    [[noreturn]] void Fail(const std::string& field, const std::string& detail) const {
        throw ReadFailure{MakeError(file_, field, detail)};
    }

    // Rejecting unknown keys brings a misspelt optional field to light: "valeu" on a None
    // parameter would otherwise pass as an absent value. Callers make sure first that the value is
    // an object.
    void OnlyKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) const {
        for (const auto& item : object.items()) {
            bool known = false;
            for (std::string_view key : keys) known = known || item.key() == key;
            if (!known) Fail(Join(path, item.key()), "unknown field");
        }
    }

    // The reference points into the parsed tree and is valid only while that tree lives.
    const json& Member(const json& object, const std::string& path, std::string_view key) const {
        auto it = object.find(std::string(key));
        if (it == object.end()) Fail(Join(path, key), "missing");
        return *it;
    }

    const json& Object(const json& v, const std::string& path) const {
        if (!v.is_object()) Fail(path, "expected an object");
        return v;
    }

    const json& Array(const json& v, const std::string& path, std::size_t maxItems) const {
        if (!v.is_array()) Fail(path, "expected a list");
        // The limit itself is allowed: 1000 variants pass and 1001 fail.
        if (v.size() > maxItems) Fail(path, "more than " + std::to_string(maxItems) + " entries");
        return v;
    }

    std::string Text(const json& v, const std::string& path, bool allowEmpty) const {
        if (!v.is_string()) Fail(path, "expected a text");
        const std::string& s = v.get_ref<const std::string&>();
        if (!allowEmpty && s.empty()) Fail(path, "must not be empty");
        // The size is counted in bytes, so a character outside ASCII uses up more than one of the
        // 256.
        if (s.size() > VariantFile::maxNameLength)
            Fail(path, "longer than " + std::to_string(VariantFile::maxNameLength) + " characters");
        return s;
    }

    Parameter ReadParameter(const json& v, const std::string& path) const {
        Object(v, path);
        OnlyKeys(v, path, {"name", "type", "value"});
        std::string name = Text(Member(v, path, "name"), Join(path, "name"), false);
        const std::string typePath = Join(path, "type");
        const std::string type = Text(Member(v, path, "type"), typePath, false);
        const std::string valuePath = Join(path, "value");
        auto valueIt = v.find("value");
        if (type == "None") {
            // A None parameter without a value is stored as the text "null"; a value that is given
            // may be an empty text.
            if (valueIt == v.end()) return Parameter::Text(std::move(name), "null");
            return Parameter::Text(std::move(name), Text(*valueIt, valuePath, true));
        }
        // From here on each type needs a value. This comes before the type is recognised, so an
        // unknown type without a value is reported as a missing value.
        if (valueIt == v.end()) Fail(valuePath, "missing");
        const json& value = *valueIt;
        if (type == "Float") {
            if (!value.is_number()) Fail(valuePath, "expected a number for type Float");
            const double d = value.get<double>();
            // Checked as a double before narrowing: 1e39 is finite here but beyond the largest
            // float, and converting it would be undefined.
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                Fail(valuePath, "number out of the float range");
            return Parameter::Float(std::move(name), static_cast<float>(d));
        }
        if (type == "Int") {
            // A number written with a fraction or an exponent, such as 1.0, is not an integer to
            // the library and is refused.
            if (!value.is_number_integer()) Fail(valuePath, "expected a whole number for type Int");
            // The library keeps non-negative integers as unsigned, so they are compared unsigned.
            // Read as int64, 18446744073709551615 would wrap to -1 and pass the range test.
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                                  : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                        value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (!fits) Fail(valuePath, "whole number out of the 32-bit range");
            return Parameter::Int(std::move(name), static_cast<std::int32_t>(value.get<std::int64_t>()));
        }
        if (type == "Bool") {
            if (!value.is_boolean()) Fail(valuePath, "expected true or false for type Bool");
            return Parameter::Bool(std::move(name), value.get<bool>());
        }
        Fail(typePath, "expected \"None\", \"Float\", \"Int\" or \"Bool\"");
    }

    std::vector<ObstacleVariant> ReadFile(const json& root) const {
        Object(root, "");
        OnlyKeys(root, "", {"version", "variants"});
        const json& ver = Member(root, "", "version");
        if (!ver.is_number_integer() || ver.get<std::int64_t>() != VariantFile::version)
            Fail("version", "expected " + std::to_string(VariantFile::version));
        const json& list = Array(Member(root, "", "variants"), "variants", VariantFile::maxVariants);
        std::vector<ObstacleVariant> out;
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = Index("variants", i);
            const json& v = Object(list[i], path);
            OnlyKeys(v, path, {"name", "base", "parameters"});
            ObstacleVariant variant;
            variant.name = Text(Member(v, path, "name"), Join(path, "name"), false);
            variant.base = Text(Member(v, path, "base"), Join(path, "base"), false);
            // The base is compared only with the variant's own name; it is not looked up here.
            if (variant.base == variant.name) Fail(Join(path, "base"), "a variant cannot copy itself");
            if (!names.insert(variant.name).second) Fail(Join(path, "name"), "\"" + variant.name + "\" appears twice");
            const std::string paramsPath = Join(path, "parameters");
            const json& params = Array(Member(v, path, "parameters"), paramsPath, VariantFile::maxParameters);
            for (std::size_t j = 0; j < params.size(); ++j) variant.parameters.push_back(ReadParameter(params[j], Index(paramsPath, j)));
            out.push_back(std::move(variant));
        }
        return out;
    }

private:
    // Only a reference, so the string given to the constructor must outlive the Reader; in Parse
    // the caller's fileName outlives the temporary.
    const std::string& file_;
};

}  // namespace

VariantFile::Result VariantFile::Parse(std::string_view text, const std::string& fileName) {
    if (text.size() > maxBytes) return MakeError(fileName, "", "larger than " + std::to_string(maxBytes) + " bytes");
    // The false makes a syntax error come back as a discarded value instead of an exception.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        // The text is scanned a second time to locate the fault; the general wording serves when
        // that scan finds none.
        const engine::JsonFault fault = engine::FindJsonFault(text).value_or(engine::JsonFault{"", "not valid JSON"});
        return MakeError(fileName, fault.field, "not valid JSON (" + fault.detail + ")");
    }
    try {
        return Reader(fileName).ReadFile(root);
    } catch (const ReadFailure& f) {
        return f.error;
    }
}

VariantFile::Result VariantFile::Load(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::error_code ec;
    // A folder can open as a stream on some platforms and fail only on reading, so it is ruled out
    // first. With ec a failed query does not throw but counts as no folder, and opening the file
    // then reports the trouble.
    if (std::filesystem::is_directory(path, ec)) return MakeError(file, "", "is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return MakeError(file, "", std::string("cannot open: ") + std::strerror(errno));
    // Read in chunks and stop just past the limit, whatever size the file claims.
    std::string text;
    char chunk[16 * 1024];
    // The text can pass the limit by at most one chunk, which is enough for Parse to refuse it as
    // too large.
    while (text.size() <= maxBytes) {
        in.read(chunk, sizeof chunk);
        // The last, short read sets the fail state but still delivers bytes, so the byte count
        // decides and not the stream state.
        if (in.gcount() <= 0) break;
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end of the file sets fail, not bad, so only a real read error is reported here.
    if (in.bad()) return MakeError(file, "", "read failed");
    return Parse(text, file);
}
