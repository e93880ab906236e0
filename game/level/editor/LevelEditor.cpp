/*
 * Turns mouse, keyboard and property-field input into edits of one EditorLevel, `doc`, and draws
 * that level as map tiles, a backdrop preview and text panels. An edit changes `doc` first and
 * then calls Refresh, which brings the views in line with it; the tile objects are not a source of
 * level data. Update compares the document's revision with the one last shown, so a change that
 * did not come through these methods still reaches the views. The column marks and the cursor are
 * pooled in Start and moved in LateUpdate, once the frame's panning and zooming are done.
 */
#include "game/level/editor/LevelEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/level/LevelFile.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using TileEditor::Tile;
using TileEditor::TileLayer;
using TileEditor::TileType;

namespace {

constexpr float kTileFill = 0.9f;   // of a cell, so neighbours stay apart
// Stripes and numbers each get a pool of this size. Stripes go on even columns, so 80 of them
// reach across about 160 columns; numbers go on each fifth column and reach further.
constexpr int kStripes = 80;        // column marks pooled: more than the widest zoomed-out view
constexpr int kRulerEvery = 5;      // a column number every few columns
constexpr engine::Color kSelected{1, 0.85f, 0.3f, 1}, kUnselected{1, 1, 1, 1};

// ---- value parsing for the property fields

std::string Trim(const std::string& s) {
    // For "  12 " b is 2 and the last kept index is 3, so two characters are copied. The npos test
    // covers empty and all-blank text; past it, the search from the end must find a character.
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The whole trimmed text has to be the number: "12" passes, while "12x" and "1.5" stop early and
// fail the `end` test. A value too big for long long sets `ec` and fails as well, so callers have
// one failure to handle.
std::optional<long long> ParseInt(const std::string& text) {
    const std::string t = Trim(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<float> ParseFloat(const std::string& text) {
    const std::string t = Trim(text);
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars reads "inf" and "nan" as numbers, so the finite test is needed. A NaN would also
    // slip through a range check written as `< min || > max`.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// This to_chars form gives the shortest text that reads back as the same float, so 0.1f shows as
// 0.1. It writes no terminating zero, hence the string is built from the end pointer.
std::string ShowFloat(float v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Blank parts are dropped, so "a, ,b," gives a and b, and empty text gives an empty list. Text
// from JoinNames comes back as the same names as long as no name holds a comma or has blanks
// around it.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        part = Trim(part);
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

using Property = LevelEditor::Property;

// Builds a property from a show and an apply function. Apply returns an empty string on success,
// or the message for the status line with the level left as it was. The lambdas capture by value
// because they outlive this call. The unused int is the backdrop layer index, which the layer
// properties need.
Property IntProperty(std::string name, std::string label, long long min, long long max, std::int32_t LevelData::*field) {
    return {name, label, false, [field](const LevelData& l, int) { return std::to_string(l.*field); },
            [=](LevelData& l, int, const std::string& text) -> std::string {
                const auto v = ParseInt(text);
                // The range is tested on the long long, before the cast: 3000000000 is refused
                // here instead of wrapping into some other 32-bit value.
                if (!v || *v < min || *v > max)
                    return label + ": a whole number from " + std::to_string(min) + " to " + std::to_string(max);
                l.*field = static_cast<std::int32_t>(*v);
                return {};
            }};
}

// The name is stored trimmed. Whether such a sprite exists is not checked here, just that
// something was typed.
Property NameProperty(std::string name, std::string label, std::string LevelData::*field) {
    return {name, label, false, [field](const LevelData& l, int) { return l.*field; },
            [=](LevelData& l, int, const std::string& text) -> std::string {
                const std::string t = Trim(text);
                if (t.empty()) return label + ": a sprite name";
                l.*field = t;
                return {};
            }};
}

Property NamesProperty(std::string name, std::string label, bool allowEmpty, std::vector<std::string> LevelData::*field) {
    return {name, label, false, [field](const LevelData& l, int) { return JoinNames(l.*field); },
            [=](LevelData& l, int, const std::string& text) -> std::string {
                // The list is parsed into a local first, so refused text leaves the level's own
                // list untouched.
                std::vector<std::string> names = SplitNames(text);
                if (names.empty() && !allowEmpty) return label + ": at least one sprite name, separated by commas";
                l.*field = std::move(names);
                return {};
            }};
}

using Layer = LevelData::ParalaxObject;

// The index handed in is selectedLayer, which stays at 0 when there are no layers, so this test is
// also what catches an empty backdrop.
bool HasLayer(const LevelData& l, int i) { return i >= 0 && i < static_cast<int>(l.parallaxObjects.size()); }

// A float of the layer at the given index. With no such layer it shows an empty text and refuses
// input; both bounds are themselves allowed.
Property LayerFloat(std::string name, std::string label, float min, float max, float Layer::*field) {
    return {name, label, false,
            [field](const LevelData& l, int i) { return HasLayer(l, i) ? ShowFloat(l.parallaxObjects[static_cast<size_t>(i)].*field) : ""; },
            [=](LevelData& l, int i, const std::string& text) -> std::string {
                if (!HasLayer(l, i)) return "no backdrop layer; insert one first";
                const auto v = ParseFloat(text);
                if (!v || *v < min || *v > max) return label + ": a number from " + ShowFloat(min) + " to " + ShowFloat(max);
                l.parallaxObjects[static_cast<size_t>(i)].*field = *v;
                return {};
            }};
}

// The `true` marks a switch, as for Clouds: apply ignores the text and flips the value, so
// applying it twice restores the level.
Property LayerSwitch(std::string name, std::string label, bool Layer::*field) {
    return {name, label, true,
            [field](const LevelData& l, int i) {
                return HasLayer(l, i) ? (l.parallaxObjects[static_cast<size_t>(i)].*field ? "yes" : "no") : "";
            },
            [field](LevelData& l, int i, const std::string&) -> std::string {
                if (!HasLayer(l, i)) return "no backdrop layer; insert one first";
                bool& v = l.parallaxObjects[static_cast<size_t>(i)].*field;
                v = !v;
                return {};
            }};
}

// Screen position of the pointer this frame.
Vector2 Pointer() { return engine::Input::mousePosition(); }

bool Ctrl() { return engine::Input::GetKey("left ctrl") || engine::Input::GetKey("right ctrl"); }
bool Shift() { return engine::Input::GetKey("left shift") || engine::Input::GetKey("right shift"); }

}  // namespace

std::vector<Property> LevelEditor::LevelProperties() {
    std::vector<Property> p;
    p.push_back({"Length", "Length", false, [](const LevelData& l, int) { return ShowFloat(l.fieldSize.x); },
                 [](LevelData& l, int, const std::string& text) -> std::string {
                     const auto v = ParseInt(text);
                     // The length is kept as a float but entered as a whole number of columns;
                     // whole numbers up to 100000 are exact in a float, so the cast loses nothing.
                     if (!v || *v < 1 || *v > 100000) return "Length: a whole number of columns from 1 to 100000";
                     l.fieldSize.x = static_cast<float>(*v);
                     return {};
                 }});
    p.push_back(IntProperty("Seed", "Seed", INT32_MIN, INT32_MAX, &LevelData::seed));
    p.push_back({"Zone", "Zone", false, [](const LevelData& l, int) { return std::to_string(l.zone); },
                 [](LevelData& l, int, const std::string& text) -> std::string {
                     const auto v = ParseInt(text);
                     if (!v || *v < 0 || *v >= EditorLevel::kZoneCount)
                         return "Zone: 0, 1 or 2 (its music, sky, ground and backdrop)";
                     // Compared before the new zone is stored. Typing the current zone again
                     // therefore keeps sprites chosen by hand, while going from 1 to 2 replaces
                     // them with those of zone 2.
                     if (l.zone != *v) EditorLevel::UseZoneSprites(l, static_cast<int>(*v));
                     l.zone = static_cast<std::int32_t>(*v);
                     return {};
                 }});
    p.push_back(IntProperty("StarTime", "Star time", 0, INT32_MAX, &LevelData::starTime));
    p.push_back(IntProperty("Reward", "Reward", 0, INT32_MAX, &LevelData::reward));
    p.push_back({"Clouds", "Clouds", true, [](const LevelData& l, int) { return l.clouds ? "yes" : "no"; },
                 [](LevelData& l, int, const std::string&) -> std::string {
                     l.clouds = !l.clouds;
                     return {};
                 }});
    p.push_back(NameProperty("Background", "Sky", &LevelData::background));
    p.push_back(NameProperty("Ground", "Ground", &LevelData::ground));
    // Grass needs at least one name, whereas litter may be left empty.
    p.push_back(NamesProperty("Grass", "Grass", false, &LevelData::grass));
    p.push_back(NamesProperty("Trash", "Litter", true, &LevelData::trash));
    return p;
}

// These act on the layer whose index is passed to show and apply, so one set of rows serves
// whichever layer is selected.
std::vector<Property> LevelEditor::LayerProperties() {
    std::vector<Property> p;
    p.push_back({"LayerSprite", "Sprite", false,
                 [](const LevelData& l, int i) { return HasLayer(l, i) ? l.parallaxObjects[static_cast<size_t>(i)].sprite : ""; },
                 [](LevelData& l, int i, const std::string& text) -> std::string {
                     if (!HasLayer(l, i)) return "no backdrop layer; insert one first";
                     if (Trim(text).empty()) return "Sprite: a sprite name";
                     l.parallaxObjects[static_cast<size_t>(i)].sprite = Trim(text);
                     return {};
                 }});
    p.push_back(LayerSwitch("LayerAdjustHeight", "Fit height", &Layer::adjustHeight));
    p.push_back(LayerSwitch("LayerAutoDepth", "Auto depth", &Layer::autoDepth));
    p.push_back(LayerFloat("LayerDepth", "Depth", -1000, 1000, &Layer::depth));
    p.push_back({"LayerOrder", "Order", false,
                 [](const LevelData& l, int i) { return HasLayer(l, i) ? std::to_string(l.parallaxObjects[static_cast<size_t>(i)].sortingOrder) : ""; },
                 [](LevelData& l, int i, const std::string& text) -> std::string {
                     if (!HasLayer(l, i)) return "no backdrop layer; insert one first";
                     const auto v = ParseInt(text);
                     if (!v || *v < -32767 || *v > 32767) return "Order: a whole number from -32767 to 32767";
                     l.parallaxObjects[static_cast<size_t>(i)].sortingOrder = static_cast<std::int32_t>(*v);
                     return {};
                 }});
    p.push_back(LayerFloat("LayerHeight", "Height", -10000, 10000, &Layer::height));
    p.push_back(LayerSwitch("LayerUpToDown", "From top", &Layer::upToDown));
    p.push_back(LayerFloat("LayerMinGap", "Min gap", 0, 1000, &Layer::minGap));
    p.push_back(LayerFloat("LayerMaxGap", "Max gap", -1000, 1000, &Layer::maxGap));
    return p;
}

// ---- opening and the views

void LevelEditor::Open(LevelData level) {
    // Replacing the whole document drops the former level's undo history with it, so an undo
    // cannot lead back into another level.
    doc = EditorLevel(std::move(level));
    selectedLayer = 0;
    cursorColumn = 0;
    // Called directly because a new document counts its revisions from the start: its number may
    // equal shownRevision_, and Update would then see no change.
    Refresh();
}

bool LevelEditor::OpenFile(const std::filesystem::path& file) {
    // Set before Open, whose Refresh puts the file's name in the title.
    editFile = file;
    LevelFile::Result loaded = LevelFile::Load(file);
    if (auto* error = std::get_if<LevelFileError>(&loaded)) {
        // A missing file is a new level that will be saved there; a broken one is never overwritten.
        std::error_code ec;
        // Unreadable alone is not enough to start a new level under this name: a file that exists
        // but cannot be read takes the path below.
        if (error->kind == LevelFileError::Kind::Unreadable && !std::filesystem::exists(file, ec)) {
            Open(EditorLevel::NewLevel());
            SetStatus("New level; Save writes " + file.string());
            return true;
        }
        // With no editFile, Save asks for a name instead of writing, which is what keeps it off
        // the broken file. Resetting before Open also makes the title read "new level".
        editFile.reset();
        Open(EditorLevel::NewLevel());
        SetStatus(error->message);
        return false;
    }
    Open(std::move(std::get<LevelData>(loaded)));
    SetStatus("Opened " + file.string());
    return true;
}

void LevelEditor::Start() {
    Refresh();  // the scene has wired the views by now
    if (overlay) {
        // Pooled marks: alternate columns get a faint band, every fifth a number.
        for (int i = 0; i < kStripes; ++i) {
            GameObject* g = GameObject::Create("ColumnMark", overlay.get());
            auto* rt = g->AddComponent<engine::ui::RectTransform>();
            // Anchors and pivot sit at the lower left corner, for the marks as for the numbers and
            // the cursor, because PlaceOverlay computes positions as offsets from that corner of
            // the overlay.
            rt->SetAnchors({0, 0}, {0, 0});
            rt->SetPivot({0, 0});
            auto* img = g->AddComponent<engine::ui::Image>();
            img->color = {1, 1, 1, 0.08f};
            // A mark that caught raycasts would be the hit in OverMap instead of mapArea, and a
            // press on it would no longer start a drag.
            img->raycastTarget = false;
            stripes_.emplace_back(g);
            GameObject* n = GameObject::Create("ColumnNumber", overlay.get());
            auto* nrt = n->AddComponent<engine::ui::RectTransform>();
            nrt->SetAnchors({0, 0}, {0, 0});
            nrt->SetPivot({0, 0});
            nrt->SetSizeDelta({120, 36});
            auto* t = n->AddComponent<engine::ui::Text>();
            t->fontSize = 26;
            t->color = {0.1f, 0.1f, 0.2f, 0.8f};
            t->alignment = engine::ui::Text::Anchor::MiddleLeft;
            t->raycastTarget = false;
            rulers_.emplace_back(t);
        }
        GameObject* c = GameObject::Create("CursorMark", overlay.get());
        auto* rt = c->AddComponent<engine::ui::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        auto* img = c->AddComponent<engine::ui::Image>();
        img->color = {1, 0.9f, 0.2f, 0.35f};
        img->raycastTarget = false;
        cursorMark_ = c;
    }
}

// Brings the views in line with the document. Noting the revision keeps Update from doing the same
// work again in the next frame. Views that are not wired are skipped, so this can run before
// Start.
void LevelEditor::Refresh() {
    shownRevision_ = doc.revision();
    SyncTiles();
    SyncPreview();
    ShowFields();
    ShowInspector();
    if (lblTitle) {
        const std::string name = editFile ? editFile->filename().string() : std::string("new level");
        lblTitle->SetText(name + (doc.modified() ? " *" : ""));
    }
}

// Prefers the entry with both the cell's type and its template. A template the palette lacks falls
// back to the first entry of that type, and -1 means the palette has no entry of the type.
int LevelEditor::EntryFor(const ObstacleParams& cell) const {
    int kindFirst = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const PaletteEntry& e = palette[i];
        if (e.type != cell.type) continue;
        if (kindFirst < 0) kindFirst = static_cast<int>(i);
        if (e.prefab == cell.prefab) return static_cast<int>(i);
    }
    return kindFirst;
}

// The cell's own sprite wins if it can be found; otherwise the palette's picture stands in, and
// the result is empty when no entry fits. This affects the drawing, not the cell.
std::string LevelEditor::PictureFor(const ObstacleParams& cell) const {
    if (!cell.sprite.empty() && engine::SpriteSource::Main().Find(cell.sprite)) return cell.sprite;
    const int e = EntryFor(cell);
    return e >= 0 ? palette[static_cast<size_t>(e)].sprite : std::string();
}

// Works by difference: tiles_ holds the object at each place and shown_ the cell it was last drawn
// from. It fits the map's size, removes tiles whose cell is gone, then makes or updates the rest.
// The two tables must lose their entries together, or a later cell at that place could be taken
// for one already drawn.
void LevelEditor::SyncTiles() {
    if (!map) return;
    const LevelData& level = doc.level();
    const int columns = EditorLevel::Columns(level);
    if (static_cast<int>(map->MapSize.x) != columns || static_cast<int>(map->MapSize.y) != EditorLevel::kRows) {
        map->NewMapSize = {static_cast<float>(columns), static_cast<float>(EditorLevel::kRows)};
        map->Resize();
        // Entries whose tile is gone after the resize are forgotten here, so the last loop creates
        // those tiles again.
        for (auto it = tiles_.begin(); it != tiles_.end();) {
            if (it->second) {
                ++it;
            } else {
                // shown_ goes first because `it->first` is no longer valid once the tiles_ entry
                // is erased.
                shown_.erase(it->first);
                it = tiles_.erase(it);
            }
        }
    }
    // What each shown cell should hold: the last cell at each place, as the game finds it last.
    std::unordered_map<Key, const ObstacleParams*, KeyHash> wanted;
    // The pointers lead into the document's own cells, so the document must not change until this
    // method is done.
    for (const ObstacleParams& c : level.cells) {
        const Key k{static_cast<int>(c.coord.x), static_cast<int>(c.coord.y), c.layer};
        if (k.column < 0 || k.column >= columns || k.row < 0 || k.row >= EditorLevel::kRows || k.layer < 0 ||
            k.layer >= map->LayerCount())
            continue;  // kept in the level, outside what the map shows
        wanted[k] = &c;
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (!wanted.count(it->first)) {
            if (Tile* t = it->second.get()) {
                TileLayer* layer = (*map->TileLayers)[static_cast<size_t>(it->first.layer)].get();
                // Slots run row by row: with 40 columns, row 2 and column 5 give slot 2 * 40 + 5 =
                // 85. Creating a tile below uses the same formula.
                const auto index = static_cast<size_t>(it->first.row * columns + it->first.column);
                // The slot is cleared before the object is destroyed, so the layer is not left
                // pointing at a dead tile.
                if (layer && index < layer->Tiles.size()) layer->Tiles[index] = nullptr;
                engine::DestroyImmediate(t->gameObject());
            }
            shown_.erase(it->first);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [k, cell] : wanted) {
        TileLayer* layer = (*map->TileLayers)[static_cast<size_t>(k.layer)].get();
        if (!layer) continue;
        Tile* tile = nullptr;
        if (auto it = tiles_.find(k); it != tiles_.end()) tile = it->second.get();
        const bool fresh = !tile;
        if (!tile) {
            GameObject* g = GameObject::Create("Tile", layer->gameObject());
            // Hazards sort at 20 and markers at 21, so a finish is drawn over a hazard in the same
            // cell.
            g->AddComponent<engine::SpriteRenderer>()->sortingOrder = 20 + k.layer;
            tile = g->AddComponent<Tile>();
            tiles_[k] = tile;
            layer->Tiles[static_cast<size_t>(k.row * columns + k.column)] = tile;
        }
        // For a new key this inserts a default cell. The `fresh` test is needed because the wanted
        // cell could equal that default, and the new tile would then be skipped undrawn.
        ObstacleParams& shown = shown_[k];
        // Unchanged cells stop here, so painting one cell loads and lays out one tile, not the
        // whole level.
        if (!fresh && shown == *cell) continue;
        shown = *cell;
        const std::string picture = PictureFor(*cell);
        tile->type = cell->type;
        tile->coords = {static_cast<float>(k.column), static_cast<float>(k.row)};
        tile->spriteIndex = cell->spriteIndex;
        tile->prefab = cell->prefab.empty() ? nullptr : engine::Resources::Load(cell->prefab);
        auto* r = tile->GetComponent<engine::SpriteRenderer>();
        r->SetSprite(engine::SpriteSource::Main().Find(picture));
        r->color.a = static_cast<float>(layer->Alpha()) / 255.0f;
        float scale = 1;
        if (const auto& s = r->sprite(); s && s->pixelsPerUnit > 0) {
            const float w = s->rect.width / s->pixelsPerUnit, h = s->rect.height / s->pixelsPerUnit;
            // The longer side is made to fill the cell: a 200 by 100 pixel sprite at 100 pixels
            // per unit is 2 by 1 units, gets scale 0.45 and is drawn 0.9 by 0.45. The 0.01 keeps a
            // sprite of no size from dividing by zero.
            scale = kTileFill / std::max({w, h, 0.01f});
        }
        tile->transform().SetLocalScale({scale, scale, 1});
        // Centred in its cell; the map stands at the origin, so world and map positions agree.
        const Vector2 at = map->GetGridIndexPosInWorldSpace({k.column, k.row});
        const Vector3 centre{at.x, at.y, 0};
        // Scale and position are set before the bounds are read, since the correction is measured
        // from where the picture actually lands.
        tile->transform().SetPosition(centre);
        if (const auto& s = r->sprite(); s && s->rect.height > 0) {
            // Sprites pivot where their art stands; shift so the picture's middle is the cell's.
            const engine::Rect b = r->bounds();
            // If the cell's centre is at x 5.5 and the picture's middle landed at 5.7, the tile
            // moves to 5.3, which brings the middle to 5.5.
            tile->transform().SetPosition(centre + Vector3{centre.x - b.center().x, centre.y - b.center().y, 0});
        }
    }
}

void LevelEditor::SyncPreview() {
    if (!preview) return;
    LevelData look = doc.level();
    look.cells.clear();  // obstacles are the map's business; the preview is ground and backdrop
    // Loading the preview is skipped while everything but the cells is equal, so placing and
    // erasing tiles does not lay the ground again.
    if (previewLevel_ && *previewLevel_ == look) return;
    // Copied before the next line moves `look` away. The preview gets a level of its own, so
    // nothing it does to it reaches the document.
    previewLevel_ = look;
    preview->levelData = std::make_shared<LevelData>(std::move(look));
    preview->LoadLevel();
}

void LevelEditor::ShowFields() {
    const LevelData& level = doc.level();
    const int layers = static_cast<int>(level.parallaxObjects.size());
    // Undo or removing a layer can leave the index past the end: with layer 3 of 3 selected,
    // removing it turns index 2 into 1. With no layers it is 0, and the rows then show empty
    // texts.
    selectedLayer = std::clamp(selectedLayer, 0, std::max(0, layers - 1));
    for (Row& row : levelRows) {
        const std::string text = row.property.show(level, selectedLayer);
        // A field being typed in keeps its text; otherwise a refresh in the middle of typing would
        // wipe the input.
        if (row.field && !row.field->isFocused()) row.field->SetText(text);
        if (row.value) row.value->SetText(text);
    }
    for (Row& row : layerRows) {
        const std::string text = row.property.show(level, selectedLayer);
        if (row.field && !row.field->isFocused()) row.field->SetText(text);
        if (row.value) row.value->SetText(text);
    }
    if (lblLayer) {
        lblLayer->SetText(layers == 0 ? "Backdrop: no layers"
                                      : "Backdrop layer " + std::to_string(selectedLayer + 1) + " of " + std::to_string(layers));
    }
    // With nothing selected, the templates of RegularMole are listed but none of them is
    // highlighted.
    const bool any = selected >= 0 && selected < static_cast<int>(palette.size());
    const TileType kind = any ? palette[static_cast<size_t>(selected)].type : TileType::RegularMole;
    for (size_t i = 0; i < paletteButtons.size() && i < palette.size(); ++i) {
        if (!paletteButtons[i]) continue;
        paletteButtons[i]->gameObject()->SetActive(palette[i].type == kind);
        paletteButtons[i]->color = static_cast<int>(i) == selected ? kSelected : kUnselected;
    }
    for (engine::Ref<engine::ui::Image>& b : kindButtons) {
        if (!b) continue;
        // Kind buttons are recognised by their object's name, "Kind_" and the type's name, so
        // whatever creates them must keep to that pattern.
        const bool chosen = b->gameObject()->name == "Kind_" + std::string(TileEditor::TileTypeName(kind));
        b->color = chosen ? kSelected : kUnselected;
    }
    if (lblKind) lblKind->SetText(std::string(TileEditor::TileTypeName(kind)) + " templates");
}

void LevelEditor::ShowInspector() {
    const LevelData& level = doc.level();
    std::optional<std::size_t> at;
    // Searches from the top layer down, so a marker is reported ahead of a hazard in the same
    // cell.
    for (int layer = EditorLevel::kLayerCount - 1; layer >= 0 && !at; --layer) at = doc.Find(cursorColumn, cursorRow, layer);
    if (lblInspColumn)
        lblInspColumn->SetText("Column " + std::to_string(cursorColumn) + ", row " + std::to_string(cursorRow));
    if (at) {
        const ObstacleParams& c = level.cells[*at];
        if (lblInspType) lblInspType->SetText(std::string(TileEditor::TileTypeName(c.type)) + (c.layer == EditorLevel::kMarkers ? " (marker)" : ""));
        if (lblInspTemplate) lblInspTemplate->SetText(c.prefab.empty() ? "no template" : c.prefab);
    } else {
        if (lblInspType) lblInspType->SetText("Empty cell");
        if (lblInspTemplate) lblInspTemplate->SetText(std::to_string(level.cells.size()) + " cells in the level");
    }
}

void LevelEditor::SetStatus(const std::string& text) {
    status_ = text;
    if (lblStatus) lblStatus->SetText(text);
}

// ---- edits

void LevelEditor::Select(int entry) {
    // SelectKind passes -1 when the palette has nothing of the kind; the current selection then
    // stays.
    if (entry < 0 || entry >= static_cast<int>(palette.size())) return;
    selected = entry;
    ShowFields();
    SetStatus("Placing " + palette[static_cast<size_t>(entry)].label);
}

// Asking for the kind already selected steps to its next template and wraps round. If entries 3, 5
// and 8 are of the kind, 5 leads to 8, and 8 finds no later one and leads to 3. Another kind
// starts at its first entry.
void LevelEditor::SelectKind(TileType kind) {
    int first = -1, next = -1;
    const bool same = selected >= 0 && selected < static_cast<int>(palette.size()) && palette[static_cast<size_t>(selected)].type == kind;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        if (palette[static_cast<size_t>(i)].type != kind) continue;
        if (first < 0) first = i;
        if (same && next < 0 && i > selected) next = i;
    }
    Select(same && next >= 0 ? next : first);
}

void LevelEditor::PlaceAt(int column, int row) {
    if (selected < 0 || selected >= static_cast<int>(palette.size())) return;
    const int columns = EditorLevel::Columns(doc.level());
    if (column < 0 || column >= columns || row < 0 || row >= EditorLevel::kRows) {
        SetStatus("Column " + std::to_string(column) + " is outside the map (0 to " + std::to_string(columns - 1) + ")");
        return;
    }
    const PaletteEntry& e = palette[static_cast<size_t>(selected)];
    ObstacleParams cell;
    cell.type = e.type;
    cell.coord = {static_cast<float>(column), static_cast<float>(row)};
    cell.prefab = e.prefab;
    cell.sprite = e.sprite;
    cell.spriteIndex = e.spriteIndex;
    // Markers have a layer of their own, so a finish or tank stop can share a cell with a hazard
    // without replacing it.
    const bool marker = e.type == TileType::Finish || e.type == TileType::StopTank;
    cell.layer = marker ? EditorLevel::kMarkers : EditorLevel::kObstacles;
    if (marker) {
        // One finish and one tank stop: placing moves it.
        doc.Change([&](LevelData& l) {
            // An identical cell is spared, so placing the marker where it already stands leaves
            // the level equal and Change records no undo step. That matters because a held button
            // calls this frame after frame.
            std::erase_if(l.cells, [&](const ObstacleParams& c) { return c.type == e.type && !(c == cell); });
            // Searched after the erase, which would have invalidated the iterator. Among columns
            // 3, 7, 7, 12 a marker for column 7 goes in before 12, which keeps the documented cell
            // order.
            const auto after = std::find_if(l.cells.begin(), l.cells.end(),
                                            [&](const ObstacleParams& c) { return static_cast<int>(c.coord.x) > column; });
            if (std::find(l.cells.begin(), l.cells.end(), cell) == l.cells.end()) l.cells.insert(after, cell);
        });
    } else {
        doc.Place(cell);
    }
    cursorColumn = column;
    cursorRow = row;
    Refresh();
    SetStatus(e.label + " at column " + std::to_string(column));
}

void LevelEditor::EraseAt(int column, int row) {
    bool erased = false;
    // Stops at the first layer that had something, so one call takes the marker and leaves a
    // hazard under it for the next call.
    for (int layer = EditorLevel::kLayerCount - 1; layer >= 0 && !erased; --layer) erased = doc.Erase(column, row, layer);
    cursorColumn = column;
    cursorRow = row;
    Refresh();
    if (erased) SetStatus("Erased column " + std::to_string(column));
}

void LevelEditor::PlaceAtCursor() {
    int column = cursorColumn;
    if (fldColumn && !Trim(fldColumn->text()).empty()) {
        const auto v = ParseInt(fldColumn->text());
        // The upper limit just keeps the value within an int; PlaceAt checks it against the real
        // width of the map.
        if (!v || *v < 0 || *v > 1000000) {
            SetStatus("Column: a whole number");
            return;
        }
        column = static_cast<int>(*v);
        // Cleared once read, so the next press goes back to the cursor's column.
        fldColumn->SetText("");
    }
    PlaceAt(column, EditorLevel::kGroundRow);
}

void LevelEditor::Undo() {
    if (!doc.Undo()) {
        SetStatus("Nothing to undo");
        return;
    }
    Refresh();
    SetStatus("Undone");
}

void LevelEditor::Redo() {
    if (!doc.Redo()) {
        SetStatus("Nothing to redo");
        return;
    }
    Refresh();
    SetStatus("Redone");
}

void LevelEditor::Generate() {
    // As the generator's own tool: a new seed from 0 to 9999 and the ground laid again.
    const int seed = engine::Random::Range(0, 10000);
    // The seed is part of what SyncPreview compares, so the Refresh below reloads the preview and
    // with it the ground. Drawing the seed already in use changes nothing and adds no undo step.
    doc.Change([seed](LevelData& l) { l.seed = seed; });
    Refresh();
    SetStatus("Seed " + std::to_string(seed));
}

void LevelEditor::ApplyProperty(Row& row, const std::string& text) {
    // The edit is tried on a copy, so refused input cannot leave the document half changed or add
    // an undo step.
    LevelData changed = doc.level();
    const std::string error = row.property.apply(changed, selectedLayer, text);
    if (!error.empty()) {
        SetStatus(error);
        // Puts the level's present value back in place of the refused text, except in a field that
        // still has the focus.
        ShowFields();
        return;
    }
    if (doc.Change([&](LevelData& l) { l = std::move(changed); })) SetStatus(row.property.label + " changed");
    Refresh();
}

void LevelEditor::InsertLayer() {
    const int at = doc.level().parallaxObjects.empty() ? 0 : selectedLayer;
    // A new layer has no sprite, and a level without one would not save: it starts with the sky's
    // neighbour, the zone's hills, for the designer to change.
    doc.Change([&](LevelData& l) {
        l.InsertParalaxObject(at);
        // Keeps the index inside the list wherever the insertion ended up.
        const size_t i = std::min(static_cast<size_t>(at), l.parallaxObjects.size() - 1);
        // A throwaway level, used just to learn the zone's sprites; filling `l` itself would
        // replace its sky, ground and other layers.
        LevelData zone;
        EditorLevel::UseZoneSprites(zone, l.zone);
        l.parallaxObjects[i].sprite = zone.parallaxObjects.front().sprite;
    });
    selectedLayer = at;
    Refresh();
    SetStatus("Backdrop layer inserted at " + std::to_string(at + 1));
}

void LevelEditor::RemoveLayer() {
    // With no layers the edit leaves the level as it was and Change returns false, which is how
    // the empty case is noticed. If the last layer goes, ShowFields in Refresh pulls the index
    // back.
    if (!doc.Change([&](LevelData& l) { l.RemoveParalaxObject(selectedLayer); })) {
        SetStatus("No backdrop layer to remove");
        return;
    }
    Refresh();
    SetStatus("Backdrop layer removed");
}

void LevelEditor::SelectLayer(int delta) {
    const int n = static_cast<int>(doc.level().parallaxObjects.size());
    if (n == 0) return;
    // Adding n before the second remainder handles negative steps, as % keeps the sign in C++:
    // with 3 layers, going back from 0 gives -1, then 2.
    selectedLayer = ((selectedLayer + delta) % n + n) % n;
    ShowFields();
}

// ---- saving and playing

bool LevelEditor::SaveTo(const std::filesystem::path& file) {
    if (auto error = LevelFile::Save(doc.level(), file)) {
        SetStatus("Not saved: " + error->message);
        return false;
    }
    // Before Refresh, so the title loses its star. A failed save returns earlier and leaves the
    // level marked as modified.
    doc.MarkSaved();
    Refresh();
    SetStatus("Saved " + file.string());
    return true;
}

bool LevelEditor::Save() {
    if (!editFile) {
        SetStatus("Type a name and press Save as");
        return false;
    }
    return SaveTo(*editFile);
}

bool LevelEditor::SaveAs(const std::string& name) {
    // Checked here to give a message about the name itself. It also means SaveAsPath has a path to
    // return below, where its result is used without a further test.
    if (!EditorFiles::IsValidName(name)) {
        SetStatus("\"" + name + "\" is no level name: 1 to 64 letters, digits, - and _");
        return false;
    }
    if (auto error = EditorFiles::SaveAs(doc.level(), dataFolder, name)) {
        SetStatus("Not saved: " + error->message);
        return false;
    }
    // Later saves go to the new file, as in any editor.
    editFile = EditorFiles::SaveAsPath(dataFolder, name);
    doc.MarkSaved();
    Refresh();
    SetStatus("Saved " + editFile->string());
    return true;
}

void LevelEditor::Play(bool record) {
    // The game would refuse it: say which field before leaving the editor.
    LevelFile::Result check = LevelFile::Parse(LevelFile::Serialize(doc.level()), "the level");
    if (auto* error = std::get_if<LevelFileError>(&check)) {
        SetStatus("Cannot play: " + error->message);
        return;
    }
    // The level is handed over as it stands in the document, saved or not.
    if (onPlay) onPlay(doc.level(), record);
}

void LevelEditor::Check() {
    if (!onCheck) {
        SetStatus("No checker in this build");
        return;
    }
    SetStatus(onCheck(doc.level()));
}

// ---- input

engine::Vector2 LevelEditor::ScreenToWorld(Vector2 screen) const {
    if (!camera) return screen;
    const Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
}

bool LevelEditor::OverMap(Vector2 screen) const {
    auto* events = engine::ui::EventSystem::current();
    if (!events) return true;
    GameObject* hit = events->RaycastAt(screen);
    // The pointer counts as over the map when no interface element is hit or the hit is the map
    // area itself; a button or panel in front of it blocks the map.
    return hit == nullptr || hit == mapArea.get();
}

void LevelEditor::Zoom(float notches) {
    if (!camera) return;
    // Each notch multiplies the visible height by 0.9: size 5 becomes 4.5 and then 4.05, and a
    // negative notch divides by the same factor. The clamp keeps the result between the zoom
    // limits.
    camera->orthographicSize = std::clamp(camera->orthographicSize * std::pow(0.9f, notches), kMinZoom, kMaxZoom);
}

void LevelEditor::HandlePointer() {
    const Vector2 mouse = Pointer();
    // Tracked before the early returns below, so a pan starts from last frame's position and does
    // not jump by a distance covered over a panel.
    const Vector2 moved = mouse - lastMouse_;
    lastMouse_ = mouse;
    for (int b = 0; b < 3; ++b) {
        // A drag has to begin over the map. Pressing another button during a drag takes it over,
        // since one button is remembered at a time.
        if (engine::Input::GetMouseButtonDown(b) && OverMap(mouse)) {
            dragging_ = true;
            dragButton_ = b;
        }
    }
    if (dragging_ && !engine::Input::GetMouseButton(dragButton_)) dragging_ = false;
    // A drag that has begun goes on over panels, so a stroke or pan is not cut short there.
    if (!map || (!OverMap(mouse) && !dragging_)) return;

    const Vector2 world = ScreenToWorld(mouse);
    // Hovering alone moves the cursor, and the inspector is refreshed only when the cell changes.
    // Outside the map the cursor keeps its last cell.
    if (map->IsInTileMap(world)) {
        const TileEditor::Vector2Int g = map->ClampGridIndex(map->TransformPositionToGridIndex(world));
        if (g.x != cursorColumn || g.y != cursorRow) {
            cursorColumn = g.x;
            cursorRow = g.y;
            ShowInspector();
        }
    }
    if (!dragging_) return;
    if (dragButton_ == 2) {
        if (camera) {
            // Both points are taken with the camera where it stands, and it moves by their
            // difference, so the spot under the pointer stays under it: dragging 1 unit to the
            // right moves the camera 1 unit to the left.
            const Vector2 a = ScreenToWorld(mouse - moved), b = ScreenToWorld(mouse);
            camera->transform().Translate({a.x - b.x, a.y - b.y, 0});
        }
        return;
    }
    // The cursor still names the last cell inside the map, so painting on from out here would edit
    // a cell the pointer has left.
    if (!map->IsInTileMap(world)) return;
    if (dragButton_ == 0) {
        // A drag paints: only a change of cell (or a different entry there) is a new step.
        const auto at = doc.Find(cursorColumn, cursorRow, EditorLevel::kObstacles);
        const PaletteEntry& e = palette[static_cast<size_t>(std::clamp(selected, 0, static_cast<int>(palette.size()) - 1))];
        const bool same = at && doc.level().cells[*at].prefab == e.prefab && doc.level().cells[*at].type == e.type;
        if (!same) PlaceAt(cursorColumn, cursorRow);
    } else if (dragButton_ == 1) {
        // Each frame erases one layer, so holding the button on a cell with a marker and a hazard
        // clears the marker first and the hazard in the next frame, as two undo steps.
        if (doc.Find(cursorColumn, cursorRow, EditorLevel::kObstacles) || doc.Find(cursorColumn, cursorRow, EditorLevel::kMarkers))
            EraseAt(cursorColumn, cursorRow);
    }
}

void LevelEditor::HandleKeys() {
    using engine::Input;
    // While a text field has the focus its keys belong to it; otherwise typing a digit or pressing
    // backspace there would also change the selection or erase a cell.
    if (auto* events = engine::ui::EventSystem::current(); events && events->focused()) return;
    if (Ctrl()) {
        if (Input::GetKeyDown("z")) Shift() ? Redo() : Undo();
        if (Input::GetKeyDown("y")) Redo();
        if (Input::GetKeyDown("s")) Save();
        // Returns even if no shortcut matched, so a plain key pressed with Ctrl held does not also
        // act on the map.
        return;
    }
    static constexpr const char* kKindKeys[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // Key "1" stands for TileType value 0 and key "0" for value 9, so the order of that enum
    // decides which kind each key picks.
    for (int i = 0; i < 10; ++i)
        if (Input::GetKeyDown(kKindKeys[i])) SelectKind(static_cast<TileType>(i));
    if (Input::GetKeyDown("delete") || Input::GetKeyDown("backspace")) EraseAt(cursorColumn, cursorRow);
    if (Input::GetKeyDown("return")) PlaceAt(cursorColumn, cursorRow);
    if (Input::GetKeyDown("g")) Generate();
    if (Input::GetKeyDown("=") || Input::GetKeyDown("keypad +")) Zoom(1);
    if (Input::GetKeyDown("-") || Input::GetKeyDown("keypad -")) Zoom(-1);
    if (camera) {
        // The step grows with the visible height, so panning feels alike at each zoom: size 10
        // moves twice as fast as size 5. Unscaled time keeps it working when game time is slowed
        // or stopped.
        const float step = kPanSpeed * engine::Time::unscaledDeltaTime() * camera->orthographicSize / 5;
        Vector3 pan{};
        if (Input::GetKey("left")) pan.x -= step;
        if (Input::GetKey("right")) pan.x += step;
        if (Input::GetKey("up")) pan.y += step;
        if (Input::GetKey("down")) pan.y -= step;
        if (pan.x != 0 || pan.y != 0) camera->transform().Translate(pan);
    }
}

void LevelEditor::Update() {
    if (doc.revision() != shownRevision_) Refresh();
    // Keys come before the pointer, so a kind chosen in this frame is the one painted in this
    // frame.
    HandleKeys();
    HandlePointer();
}

void LevelEditor::LateUpdate() { PlaceOverlay(); }

void LevelEditor::PlaceOverlay() {
    if (!overlay || !camera || !map) return;
    auto* area = overlay->GetComponent<engine::ui::RectTransform>();
    if (!area) return;
    const engine::ui::UIFrame frame = area->frame();
    const engine::Rect screen = frame.ScreenRect();
    // A zero or negative scale is replaced by 1, because toLocal divides by it.
    const float sx = frame.scale.x > 0 ? frame.scale.x : 1, sy = frame.scale.y > 0 ? frame.scale.y : 1;
    // Goes from world to screen pixels, then to the overlay's own units: a point at pixel 400,
    // with the overlay's left edge at 100 and scale 2, lands at 150.
    auto toLocal = [&](Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return Vector2{(s.x - screen.x) / sx, (s.y - screen.y) / sy};
    };
    // Only the columns in view get marks, so the cost is the same for any level length.
    const engine::Rect view = camera->ViewRect();
    const int columns = static_cast<int>(map->MapSize.x);
    // Columns are one world unit wide and start at x 0, so rounding the view's edges down gives
    // column numbers. A view from -3.2 to 12.7 is cut to columns 0 to 12.
    const int first = std::max(0, static_cast<int>(std::floor(view.xMin())));
    const int last = std::min(columns - 1, static_cast<int>(std::floor(view.xMax())));
    const Vector2 bottom = toLocal({0, 0, 0}), top = toLocal({0, map->MapSize.y, 0});
    size_t used = 0, numbered = 0;
    for (int c = first; c <= last && used < stripes_.size(); ++c) {
        if (c % kRulerEvery == 0 && numbered < rulers_.size()) {
            engine::ui::Text* t = rulers_[numbered++].get();
            t->gameObject()->SetActive(true);
            auto* rt = t->GetComponent<engine::ui::RectTransform>();
            rt->SetAnchoredPosition({toLocal({static_cast<float>(c), 0, 0}).x + 4, top.y + 4});
            t->SetText(std::to_string(c));
        }
        // After the numbering on purpose: odd columns such as 5 and 15 get a number but no band.
        if (c % 2 != 0) continue;
        GameObject* g = stripes_[used++].get();
        g->SetActive(true);
        auto* rt = g->GetComponent<engine::ui::RectTransform>();
        // The width comes from projecting both edges, so the band follows the zoom without a
        // separate calculation.
        const float x0 = toLocal({static_cast<float>(c), 0, 0}).x, x1 = toLocal({static_cast<float>(c + 1), 0, 0}).x;
        rt->SetAnchoredPosition({x0, bottom.y});
        rt->SetSizeDelta({x1 - x0, top.y - bottom.y});
    }
    // Marks used in an earlier, wider view are hidden, or they would stay where they were last
    // put.
    for (size_t i = used; i < stripes_.size(); ++i) stripes_[i]->SetActive(false);
    for (size_t i = numbered; i < rulers_.size(); ++i) rulers_[i]->gameObject()->SetActive(false);
    if (cursorMark_) {
        auto* rt = cursorMark_->GetComponent<engine::ui::RectTransform>();
        // The cursor's cell is projected by its two opposite corners, which gives both its place
        // and its size at the current zoom.
        const Vector2 a = toLocal({static_cast<float>(cursorColumn), static_cast<float>(cursorRow), 0});
        const Vector2 b = toLocal({static_cast<float>(cursorColumn + 1), static_cast<float>(cursorRow + 1), 0});
        rt->SetAnchoredPosition(a);
        rt->SetSizeDelta(b - a);
    }
}
