/*
 * Turns level files into LevelData and back, reporting a fault as a LevelFileError that names the
 * file and, where known, the field. Load joins Read, which fetches the bytes, to Parse, which
 * decodes the JSON and hands it to a Reader. The Reader goes down from Level through Cell and
 * Layer to helpers that take one typed field each; the first fault throws ReadFailure, which Parse
 * catches. Save runs the other way and puts its own output through Parse before it touches the
 * disk. CheckTemplates is a separate step, since it needs the template registry filled.
 */
#include "game/level/LevelFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFault.h"
#include "engine/core/Resources.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlatformError.h"

namespace {

using nlohmann::json;
using Kind = LevelFileError::Kind;
using TileEditor::TileType;

// Bounds of the fields. Lengths and positions are world units; a level of 100000 columns is far
// beyond any designed one but still builds in bounded time.
constexpr float kMaxFieldLength = 100000.0f;
// This bound and the four below apply on both sides of zero, so a coordinate runs from -100000 to
// 100000. A layer's minGap is the exception, with a lower bound of its own in Layer.
constexpr float kMaxCoord = 100000.0f;
constexpr float kMaxHeight = 10000.0f;
constexpr float kMaxDepth = 1000.0f;
constexpr float kMaxGap = 1000.0f;  // picture widths
constexpr std::int32_t kMaxSortingOrder = 32767;
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::size_t kMaxNameLength = 256;

// Thrown inside the reader only; Parse turns it into its result.
struct ReadFailure {
    LevelFileError error;
};

// Top-level fields are read with an empty path, so they get no leading dot. Join and Index
// together build paths such as cells[3].coord.x, with list positions counted from 0.
std::string Join(const std::string& path, std::string_view key) {
    const std::string shown = engine::JsonKeyShown(key);
    return path.empty() ? shown : path + "." + shown;
}

std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

std::string FormatNumber(double v) {
    char buffer[32];
    // Six significant digits are enough for the bounds in use: 100000 prints in full, while
    // 1000000 would print as 1e+06.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A JSON value shown in a message, shortened so a huge string cannot flood it.
std::string Shown(const json& value) {
    std::string text = value.dump();
    // 37 bytes plus the three dots keep the shown text to 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Reads one parsed file, stopping at the first fault. Each helper takes the path of the object it
// reads, so that a message can name the exact field.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Every refusal in the Reader ends here. Being noreturn, it lets callers use a value straight
    // after their check, as Member does with its iterator.
    [[noreturn]] void Fail(Kind kind, const std::string& field, const std::string& detail) const {
        LevelFileError error;
        error.kind = kind;
        error.file = file_;
        error.field = field;
        error.message = file_ + ": " + (field.empty() ? std::string() : field + ": ") + detail;
        throw ReadFailure{std::move(error)};
    }

    // Members outside `keys` are refused: a misspelt optional-looking field must not go unnoticed.
    void OnlyKeys(const json& object, const std::string& path, std::initializer_list<std::string_view> keys) const {
        for (const auto& item : object.items()) {
            bool known = false;
            for (std::string_view key : keys) known = known || item.key() == key;
            if (!known) Fail(Kind::UnknownField, Join(path, item.key()), "unknown field");
        }
    }

    // Finds a required field; none has a default. Together with OnlyKeys this means an object must
    // hold exactly the listed fields, so a new field makes files written without it fail to load.
    const json& Member(const json& object, const std::string& path, std::string_view key,
                       const std::string& expected) const {
        const auto it = object.find(key);
        if (it == object.end()) Fail(Kind::MissingField, Join(path, key), "missing, expected " + expected);
        return *it;
    }

    void Expect(bool ok, const json& value, const std::string& field, const std::string& expected) const {
        if (!ok) Fail(Kind::WrongType, field, "expected " + expected + ", got " + std::string(value.type_name()));
    }

    std::int32_t Int(const json& object, const std::string& path, std::string_view key, std::int32_t min,
                     std::int32_t max) const {
        const std::string expected = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
        const json& value = Member(object, path, key, expected);
        const std::string field = Join(path, key);
        // True for signed and unsigned integers but not for decimals: 3.0 is refused even though
        // its value is whole.
        Expect(value.is_number_integer(), value, field, expected);
        bool inRange;
        // The parser stores non-negative integers as unsigned. Read as signed,
        // 18446744073709551615 would become -1, which spriteIndex accepts, so it is compared
        // unsigned. This branch does not test min, so callers must pass a min of 0 or less, as all
        // of them here do.
        if (value.is_number_unsigned()) {
            inRange = max >= 0 && value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max);
        } else {
            const auto v = value.get<std::int64_t>();
            inRange = v >= min && v <= max;
        }
        if (!inRange) Fail(Kind::OutOfRange, field, "expected " + expected + ", got " + Shown(value));
        return static_cast<std::int32_t>(value.get<std::int64_t>());
    }

    float Float(const json& object, const std::string& path, std::string_view key, float min, float max) const {
        const std::string expected = "a number from " + FormatNumber(min) + " to " + FormatNumber(max);
        const json& value = Member(object, path, key, expected);
        const std::string field = Join(path, key);
        Expect(value.is_number(), value, field, expected);
        const auto v = value.get<double>();
        // Tested as a double, before narrowing, so 1e300 is reported as out of range and does not
        // reach the float conversion. The negated form would refuse NaN too.
        if (!(v >= min && v <= max)) Fail(Kind::OutOfRange, field, "expected " + expected + ", got " + Shown(value));
        return static_cast<float>(v);
    }

    bool Bool(const json& object, const std::string& path, std::string_view key) const {
        const json& value = Member(object, path, key, "true or false");
        Expect(value.is_boolean(), value, Join(path, key), "true or false");
        return value.get<bool>();
    }

    // Takes the value itself, so that Names can use it for list elements; the overload below looks
    // the value up by key first.
    std::string Name(const json& value, const std::string& field, bool allowEmpty) const {
        const std::string expected = std::string(allowEmpty ? "a name of at most " : "a name of 1 to ") +
                                     std::to_string(kMaxNameLength) + " characters";
        Expect(value.is_string(), value, field, expected);
        const auto& text = value.get_ref<const std::string&>();
        // Length is counted in bytes: a name of two-byte letters may hold 128 of them.
        if ((!allowEmpty && text.empty()) || text.size() > kMaxNameLength) {
            Fail(Kind::OutOfRange, field, "expected " + expected + ", got " + Shown(value));
        }
        return text;
    }

    std::string Name(const json& object, const std::string& path, std::string_view key, bool allowEmpty) const {
        return Name(Member(object, path, key, "a name"), Join(path, key), allowEmpty);
    }

    // Returns the value it checked, so a call can wrap a lookup, as in Vector.
    const json& Object(const json& value, const std::string& field) const {
        Expect(value.is_object(), value, field, "an object");
        return value;
    }

    const json& List(const json& object, const std::string& path, std::string_view key) const {
        const json& value = Member(object, path, key, "a list");
        Expect(value.is_array(), value, Join(path, key), "a list");
        return value;
    }

    engine::Vector2 Vector(const json& object, const std::string& path, std::string_view key, float min,
                           float max) const {
        const std::string field = Join(path, key);
        const json& value = Object(Member(object, path, key, "an object with x and y"), field);
        OnlyKeys(value, field, {"x", "y"});
        // Both parts share the same bounds. Braces evaluate from left to right, so a fault in x is
        // reported before one in y.
        return {Float(value, field, "x", min, max), Float(value, field, "y", min, max)};
    }

    std::vector<std::string> Names(const json& object, const std::string& path, std::string_view key,
                                   bool allowEmptyList) const {
        const json& list = List(object, path, key);
        const std::string field = Join(path, key);
        if (!allowEmptyList && list.empty()) Fail(Kind::OutOfRange, field, "expected a list of at least one name");
        std::vector<std::string> names;
        // Empty names are refused even where an empty list is allowed. The index in the path makes
        // a fault read as grass[2].
        for (std::size_t i = 0; i < list.size(); ++i) names.push_back(Name(list[i], Index(field, i), false));
        return names;
    }

    ObstacleParams Cell(const json& value, const std::string& path) const {
        // The object check comes first because OnlyKeys and Member treat the value as an object.
        Object(value, path);
        OnlyKeys(value, path, {"type", "coord", "prefab", "sprite", "spriteIndex", "layer"});
        ObstacleParams cell;
        const std::string typeField = Join(path, "type");
        const std::string typeExpected = "one of " + std::string(TileEditor::TileTypeNames());
        const json& type = Member(value, path, "type", typeExpected);
        Expect(type.is_string(), type, typeField, typeExpected);
        // Matches the text against the tile type names; the same names go into the message, so a
        // refusal lists the valid choices.
        const auto parsed = TileEditor::ParseTileType(type.get_ref<const std::string&>());
        if (!parsed) Fail(Kind::OutOfRange, typeField, "expected " + typeExpected + ", got " + Shown(type));
        cell.type = *parsed;
        cell.coord = Vector(value, path, "coord", -kMaxCoord, kMaxCoord);
        // Markers move scene objects; every other kind copies its template, so it must name one.
        const bool marker = cell.type == TileType::StopTank || cell.type == TileType::Finish;
        // Passing marker as allowEmpty lets StopTank and Finish leave the name empty, though the
        // field itself must still be there.
        cell.prefab = Name(value, path, "prefab", marker);
        cell.sprite = Name(value, path, "sprite", true);
        cell.spriteIndex = Int(value, path, "spriteIndex", -1, kIntMax);
        cell.layer = Int(value, path, "layer", 0, kIntMax);
        return cell;
    }

    LevelData::ParalaxObject Layer(const json& value, const std::string& path) const {
        Object(value, path);
        OnlyKeys(value, path,
                 {"sprite", "adjustHeight", "autoDepth", "depth", "sortingOrder", "height", "upToDown", "minGap",
                  "maxGap"});
        LevelData::ParalaxObject layer;
        layer.sprite = Name(value, path, "sprite", false);
        layer.adjustHeight = Bool(value, path, "adjustHeight");
        layer.autoDepth = Bool(value, path, "autoDepth");
        layer.depth = Float(value, path, "depth", -kMaxDepth, kMaxDepth);
        layer.sortingOrder = Int(value, path, "sortingOrder", -kMaxSortingOrder, kMaxSortingOrder);
        layer.height = Float(value, path, "height", -kMaxHeight, kMaxHeight);
        layer.upToDown = Bool(value, path, "upToDown");
        // Down to -1 copies overlap; below that a copy could step backwards and the tiling never end.
        layer.minGap = Float(value, path, "minGap", -1.0f, kMaxGap);
        // Negative values are accepted because zero and below all mean that copies touch with no
        // random gap. Nothing here requires maxGap to be at least minGap.
        layer.maxGap = Float(value, path, "maxGap", -kMaxGap, kMaxGap);
        return layer;
    }

    // Reads the whole description from the root object. Fields are taken in a fixed order, so a
    // file with several faults reports the same one each time.
    LevelData Level(const json& root) const {
        if (!root.is_object()) {
            Fail(Kind::WrongType, "", "expected an object at the top level, got " + std::string(root.type_name()));
        }
        const std::string versionExpected = "the format version " + std::to_string(LevelFile::version);
        const json& fileVersion = Member(root, "", "version", versionExpected);
        Expect(fileVersion.is_number_integer(), fileVersion, "version", versionExpected);
        if (fileVersion != LevelFile::version) {
            Fail(Kind::OutOfRange, "version", "expected " + versionExpected + ", got " + Shown(fileVersion));
        }
        // Runs after the version check, so a file of another version is refused for its version
        // and not for a field unknown here.
        OnlyKeys(root, "",
                 {"version", "fieldSize", "cells", "seed", "background", "clouds", "ground", "grass", "trash",
                  "starTime", "reward", "zone", "parallaxObjects"});

        LevelData level;
        // The bounds apply to y as well, so it must be present and not negative although building
        // ignores it.
        level.fieldSize = Vector(root, "", "fieldSize", 0.0f, kMaxFieldLength);
        const json& cells = List(root, "", "cells");
        for (std::size_t i = 0; i < cells.size(); ++i) level.cells.push_back(Cell(cells[i], Index("cells", i)));
        level.seed = Int(root, "", "seed", kIntMin, kIntMax);
        level.background = Name(root, "", "background", false);
        level.clouds = Bool(root, "", "clouds");
        level.ground = Name(root, "", "ground", false);
        level.grass = Names(root, "", "grass", false);  // one is drawn for every column
        level.trash = Names(root, "", "trash", true);
        level.starTime = Int(root, "", "starTime", 0, kIntMax);
        level.reward = Int(root, "", "reward", 0, kIntMax);
        level.zone = Int(root, "", "zone", 0, kIntMax);
        const json& layers = List(root, "", "parallaxObjects");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            level.parallaxObjects.push_back(Layer(layers[i], Index("parallaxObjects", i)));
        }
        return level;
    }

private:
    // A reference, so the string must outlive the Reader. Parse uses a temporary Reader while its
    // own fileName argument is alive.
    const std::string& file_;
};

// The shortest decimal that reads back as the same float, so files show 0.1 rather than
// 0.10000000149011612; the exact double is kept in the rare case the short form would not come back.
double Decimal(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    // For 0.1f the text is "0.1", which reads back as the double 0.1 and narrows to the same
    // float, so 0.1 is returned. strtod follows the C locale: if it stops at the decimal point,
    // the comparison below fails and the exact double is kept.
    const double shortForm = std::strtod(buffer, nullptr);
    return static_cast<float>(shortForm) == value ? shortForm : static_cast<double>(value);
}

// The JSON library turns a braced list of pairs that each start with a string into an object, not
// an array.
nlohmann::ordered_json VectorJson(engine::Vector2 v) { return {{"x", Decimal(v.x)}, {"y", Decimal(v.y)}}; }

// For faults that belong to no single field: the field stays empty and the message goes from the
// file name straight to the detail.
LevelFileError WholeFileError(Kind kind, const std::string& file, const std::string& detail) {
    return LevelFileError{kind, file, "", file + ": " + detail};
}

}  // namespace

LevelFile::Result LevelFile::Parse(std::string_view text, const std::string& fileName) {
    // Checked before parsing, so an oversized text costs no parsing time or memory.
    if (text.size() > maxBytes) {
        return WholeFileError(Kind::TooBig, fileName, "larger than the " + std::to_string(maxBytes) + "-byte limit");
    }
    // The last argument turns exceptions off: a syntax fault gives a discarded value, and the text
    // is then searched again for the place and reason.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        // A number beyond a double's range is refused by the parser as well: it names its field too.
        const engine::JsonFault fault = engine::FindJsonFault(text).value_or(engine::JsonFault{"", "not valid JSON"});
        // Recognised by the wording of the fault. If that wording changed, an overflow would be
        // reported as NotJson instead of OutOfRange.
        const bool overflow = fault.detail.find("number overflow") != std::string::npos;
        LevelFileError error;
        error.kind = overflow ? Kind::OutOfRange : Kind::NotJson;
        error.file = fileName;
        error.field = fault.field;
        error.message = fileName + ": " + (fault.field.empty() ? "" : fault.field + ": ") +
                        (overflow ? fault.detail : "not valid JSON: " + fault.detail);
        return error;
    }
    try {
        // LevelData is returned only once every field has been read, so the caller gets a complete
        // level or an error.
        return Reader(fileName).Level(root);
    } catch (ReadFailure& failure) {
        return std::move(failure.error);
    }
}

std::variant<std::string, LevelFileError> LevelFile::Read(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::error_code ec;
    // On some systems a folder opens like a file and fails only when read, so it is caught here
    // with a clearer message. An error from this check itself is ignored; the open below reports
    // it.
    if (std::filesystem::is_directory(path, ec)) return WholeFileError(Kind::Unreadable, file, "is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return WholeFileError(Kind::Unreadable, file, std::string("cannot open: ") + std::strerror(errno));
    // Read in chunks and stop just past the limit, whatever size the file claims.
    std::string text;
    char chunk[64 * 1024];
    // Can pass the limit by at most one chunk. Read does not refuse such a text; its size makes
    // Parse return TooBig.
    while (text.size() <= maxBytes) {
        in.read(chunk, sizeof chunk);
        // A short last chunk sets the stream's fail state but still counts its bytes, so the count
        // decides. The next read gets 0 and ends the loop.
        if (in.gcount() <= 0) break;
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Tests bad and not fail, because reaching the end of the file sets fail as well.
    if (in.bad()) return WholeFileError(Kind::Unreadable, file, "read failed");
    return text;
}

LevelFile::Result LevelFile::Load(const std::filesystem::path& path) {
    auto text = Read(path);
    if (auto* error = std::get_if<LevelFileError>(&text)) return std::move(*error);
    return Parse(std::get<std::string>(text), path.string());
}

// Writes fields in the order given here, which ordered_json keeps, so saved files compare cleanly.
// The names must match those in Reader: one missing here or unknown there makes Save refuse every
// level.
std::string LevelFile::Serialize(const LevelData& level) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const ObstacleParams& cell : level.cells) {
        cells.push_back({{"type", std::string(TileEditor::TileTypeName(cell.type))},
                         {"coord", VectorJson(cell.coord)},
                         {"prefab", cell.prefab},
                         {"sprite", cell.sprite},
                         {"spriteIndex", cell.spriteIndex},
                         {"layer", cell.layer}});
    }
    nlohmann::ordered_json layers = nlohmann::ordered_json::array();
    for (const LevelData::ParalaxObject& layer : level.parallaxObjects) {
        layers.push_back({{"sprite", layer.sprite},
                          {"adjustHeight", layer.adjustHeight},
                          {"autoDepth", layer.autoDepth},
                          {"depth", Decimal(layer.depth)},
                          {"sortingOrder", layer.sortingOrder},
                          {"height", Decimal(layer.height)},
                          {"upToDown", layer.upToDown},
                          {"minGap", Decimal(layer.minGap)},
                          {"maxGap", Decimal(layer.maxGap)}});
    }
    nlohmann::ordered_json root = {
        {"version", version},
        {"fieldSize", VectorJson(level.fieldSize)},
        {"cells", std::move(cells)},
        {"seed", level.seed},
        {"background", level.background},
        {"clouds", level.clouds},
        {"ground", level.ground},
        {"grass", level.grass},
        {"trash", level.trash},
        {"starTime", level.starTime},
        {"reward", level.reward},
        {"zone", level.zone},
        {"parallaxObjects", std::move(layers)},
    };
    return root.dump(2) + "\n";
}

// Reports the first cell whose template is not registered, or nothing. Call it after the templates
// are registered; before that, every cell that is not a marker would be refused.
std::optional<LevelFileError> LevelFile::CheckTemplates(const LevelData& level, const std::string& fileName) {
    for (size_t i = 0; i < level.cells.size(); ++i) {
        const ObstacleParams& cell = level.cells[i];
        if (cell.type == TileType::Finish || cell.type == TileType::StopTank) continue;  // markers move scene objects
        if (engine::Resources::Has(cell.prefab)) continue;
        LevelFileError error;
        error.kind = LevelFileError::Kind::OutOfRange;
        error.file = fileName;
        error.field = "cells[" + std::to_string(i) + "].prefab";
        error.message = fileName + ": " + error.field + ": no obstacle template named \"" + cell.prefab + "\"";
        return error;
    }
    return std::nullopt;
}

std::optional<LevelFileError> LevelFile::Save(const LevelData& level, const std::filesystem::path& path) {
    const std::string file = path.string();
    const std::string text = Serialize(level);
    // Refuses to write what Load would not read back. A level with no grass stops here with the
    // old file untouched, and so does a NaN, which the JSON library writes as null.
    Result check = Parse(text, file);
    if (auto* error = std::get_if<LevelFileError>(&check)) return std::move(*error);

    // A temporary file beside it, flushed to the disk, then renamed over it: a failure at any point
    // leaves the old file whole.
    try {
        engine::AtomicFile::Write(path, text);
    } catch (const engine::PlatformError& e) {
        // The write reports failure by exception; it is turned into a value here, so callers
        // handle it like the other errors.
        return WholeFileError(Kind::Unwritable, file, e.what());
    }
    return std::nullopt;
}
