#pragma once
// The level editor: a tile map of the level's columns over a live preview of its ground and
// backdrop, a palette of every obstacle template, an inspector for the cell under the cursor, the
// level's properties and its backdrop layers. Edits go through EditorLevel (one undo step each);
// the map's tiles and the preview follow the level after every change.
//
// Mouse: left click or drag places the palette's entry, right click or drag erases, middle drag
// pans, the wheel zooms. Keys: 1-9 and 0 pick a kind (again: its next template), Delete erases the
// cell under the cursor, arrows pan, + and - zoom, Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes,
// Ctrl+S saves, G draws a new seed. Keys are ignored while a text field is being edited.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"
#include "game/level/LevelGenerator.h"
#include "game/level/TileMap.h"
#include "game/level/editor/EditorLevel.h"
#include "game/level/editor/Palette.h"

class LevelEditor : public engine::Component {
public:
    // One editable value: a text field, or a switch when `toggle`. `apply` returns an error text
    // (and changes nothing) for a value it cannot take.
    struct Property {
        std::string name;   // object names: "Fld" + name, "Btn" + name for switches
        std::string label;
        bool toggle = false;
        std::function<std::string(const LevelData&, int layer)> show;
        std::function<std::string(LevelData&, int layer, const std::string& text)> apply;
    };
    static std::vector<Property> LevelProperties();
    static std::vector<Property> LayerProperties();  // of the selected backdrop layer

    static constexpr float kMinZoom = 2, kMaxZoom = 30;  // orthographic size bounds
    static constexpr float kPanSpeed = 12;                 // world units per second with the arrows

    // Designer-set.
    engine::Ref<TileEditor::TileMap> map;
    engine::Ref<LevelGenerator> preview;
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> mapArea;   // the UI rectangle the map is edited through
    engine::Ref<engine::GameObject> overlay;   // UI holder of the column marks and the cursor
    engine::Ref<engine::ui::Text> lblStatus, lblTitle, lblInspType, lblInspTemplate, lblInspColumn, lblLayer;
    engine::Ref<engine::ui::InputField> fldColumn, fldSaveAs;
    std::vector<PaletteEntry> palette;
    std::vector<engine::Ref<engine::ui::Image>> paletteButtons;  // one per entry, shown with its kind
    std::vector<engine::Ref<engine::ui::Image>> kindButtons;     // one per kind present, tinted when chosen
    engine::Ref<engine::ui::Text> lblKind;
    struct Row {
        Property property;
        engine::Ref<engine::ui::InputField> field;  // text values
        engine::Ref<engine::ui::Text> value;        // switches
    };
    std::vector<Row> levelRows, layerRows;
    std::filesystem::path dataFolder;             // "Save as" writes into <dataFolder>/levels
    std::optional<std::filesystem::path> editFile;  // "Save" writes here (--edit, or the last "Save as")
    // The session's part: play (record: save the attempt as a replay), and the checker's line.
    std::function<void(const LevelData&, bool record)> onPlay;
    std::function<std::string(const LevelData&)> onCheck;  // the line to show at once

    // State.
    EditorLevel doc;
    int selected = 0;        // palette entry
    int cursorColumn = 0, cursorRow = EditorLevel::kGroundRow;
    int selectedLayer = 0;   // backdrop layer shown in the layer fields

    // Opens a level (the new level when none), as loaded: nothing to undo.
    void Open(LevelData level);
    // Loads `file` and edits it, saving back there; false with the reason in the status line.
    bool OpenFile(const std::filesystem::path& file);

    void Select(int entry);
    void SelectKind(TileEditor::TileType kind);  // first entry of the kind, or the next one
    void PlaceAt(int column, int row);
    void EraseAt(int column, int row);
    void PlaceAtCursor();  // at the column typed in the column field, else the cursor's
    void Undo();
    void Redo();
    void Generate();       // a new seed, as the generator's designer tool draws it
    bool Save();           // to the --edit file; without one, asks for a name
    bool SaveAs(const std::string& name);
    void Play(bool record);
    void Check();
    void InsertLayer();    // a new backdrop layer at the selected one
    void RemoveLayer();
    void SelectLayer(int delta);
    void ApplyProperty(Row& row, const std::string& text);
    void Zoom(float notches);

    void SetStatus(const std::string& text);
    const std::string& status() const { return status_; }
    // Tiles on the map now (for tools and tests).
    int TileCount() const { return static_cast<int>(tiles_.size()); }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct Key {
        int column, row, layer;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<long long>{}((static_cast<long long>(k.column) << 24) ^ (static_cast<long long>(k.row) << 8) ^ k.layer);
        }
    };
    void Refresh();          // map, preview, inspector and fields after a change
    void SyncTiles();
    void SyncPreview();
    void ShowFields();
    void ShowInspector();
    void HandlePointer();
    void HandleKeys();
    void PlaceOverlay();
    int EntryFor(const ObstacleParams& cell) const;
    std::string PictureFor(const ObstacleParams& cell) const;
    bool OverMap(engine::Vector2 screen) const;
    engine::Vector2 ScreenToWorld(engine::Vector2 screen) const;
    bool SaveTo(const std::filesystem::path& file);

    std::unordered_map<Key, engine::Ref<TileEditor::Tile>, KeyHash> tiles_;
    std::unordered_map<Key, ObstacleParams, KeyHash> shown_;  // the cell each tile shows
    std::size_t shownRevision_ = static_cast<std::size_t>(-1);
    std::optional<LevelData> previewLevel_;  // what the preview was built from, cells left out
    std::string status_;
    bool dragging_ = false;
    int dragButton_ = -1;
    engine::Vector2 lastMouse_;
    std::vector<engine::Ref<engine::GameObject>> stripes_;  // pooled column marks
    std::vector<engine::Ref<engine::ui::Text>> rulers_;     // pooled column numbers
    engine::Ref<engine::GameObject> cursorMark_;
};

// On the map's UI rectangle: the mouse wheel over the map zooms the editor's view.
class MapWheel : public engine::Component, public engine::ui::IScrollHandler {
public:
    engine::Ref<LevelEditor> editor;
    void OnScroll(engine::ui::PointerEventData& data) override {
        if (editor) editor->Zoom(data.scrollDelta.y);
    }
};
