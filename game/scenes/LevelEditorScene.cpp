/*
 * Sets up the level editor: a LevelEditor with its document, the world that previews it, and a
 * canvas of panels whose widgets call back into the editor. Build picks the document first,
 * because the world is dressed for the level's zone, and fills the palette before the panel that
 * lists it. The builders store the widgets they make in the editor's fields. EditorSession
 * outlives the scene and carries the document, the file, the status and the camera view across a
 * test play: onPlay stores them and the next Build takes them back.
 */
#include "game/scenes/LevelEditorScene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/LevelRig.h"
#include "game/level/TileMap.h"
#include "game/level/editor/LevelEditor.h"
#include "game/scenes/EditorSession.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/LevelTemplates.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

// The file asked for through SetEditFile. Being a static inside a function, it is created on first
// use and keeps its value between builds of the scene; empty means no file was asked for.
std::optional<std::filesystem::path>& EditFile() {
    static std::optional<std::filesystem::path> file;
    return file;
}

constexpr engine::Color kPanel{0.15f, 0.14f, 0.2f, 1}, kFieldBack{0.05f, 0.05f, 0.08f, 1};
constexpr engine::Color kCaption{0.75f, 0.72f, 0.82f, 1}, kText{1, 1, 1, 1};
// Sizes of the four panels round the map, in canvas units. On a 1920 x 1080 canvas they leave 1920
// - 370 - 460 = 1090 by 1080 - 96 - 124 = 860 for the map. kRow is the line height in the
// properties panel.
constexpr float kTopBar = 96, kBottomBar = 124, kLeftPanel = 370, kRightPanel = 460, kRow = 38;

// A rectangle between two anchors, inset by the given offsets (left, bottom, right, top).
engine::ui::RectTransform* Area(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                                float left, float bottom, float right, float top) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<engine::ui::RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({left, bottom});
    // The size delta is added to the span between the anchors, so positive insets shrink the area
    // and a negative one gives it thickness. The palette's anchors share x = 0, and left 0 with
    // right -370 gives a width of 370; its bottom 0 and top 96 make it 96 shorter than the canvas.
    rt->SetSizeDelta({-left - right, -bottom - top});
    return rt;
}

GameObject* Panel(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, float left,
                  float bottom, float right, float top) {
    GameObject* g = Area(parent, name, anchorMin, anchorMax, left, bottom, right, top)->gameObject();
    g->AddComponent<engine::ui::Image>()->color = kPanel;  // takes the pointer, so the map under it does not
    return g;
}

engine::ui::Text* Caption(GameObject* parent, const std::string& name, const std::string& text, Vector2 at, Vector2 size,
                          int fontSize = 24, engine::Color color = kCaption) {
    // Anchor and pivot are the parent's top left corner, so `at` is where the caption's own top
    // left corner goes and y runs negative downwards.
    engine::ui::Text* t = H::Label(parent, name, text, {0, 1}, at, size, fontSize, color);
    t->alignment = engine::ui::Text::Anchor::MiddleLeft;
    t->fontStyle = engine::ui::Text::FontStyle::Normal;
    return t;
}

engine::ui::Button* TextButton(GameObject* parent, const std::string& name, const std::string& text, const char* face,
                               Vector2 anchor, Vector2 at, Vector2 size, int fontSize = 26) {
    engine::ui::Button* b = H::ButtonWith(parent, name, face, "", anchor, at, size);
    // The label is created even for an empty text: BuildRows passes "" and later looks this child
    // up to show a toggle's value.
    H::Label(b->gameObject(), name + "Text", text, {0.5f, 0.5f}, {0, 0}, {size.x - 8, size.y - 8}, fontSize);
    return b;
}

engine::ui::InputField* Field(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 at, Vector2 size,
                              const std::string& hint = {}) {
    engine::ui::RectTransform* rt = H::Rect(parent, name, anchor, at, size);
    auto* back = rt->gameObject()->AddComponent<engine::ui::Image>();
    back->color = kFieldBack;
    auto* field = rt->gameObject()->AddComponent<engine::ui::InputField>();
    // Long values run on in one line, clipped at the field's edge, rather than wrapping over the next row.
    rt->gameObject()->AddComponent<engine::ui::RectMask2D>();
    // Far wider than the field on purpose: the text can run on to the right in one line, and the
    // mask cuts off what passes the edge. Anchored at the left middle, it starts 10 in from the
    // edge.
    engine::ui::Text* text = H::Label(rt->gameObject(), name + "Text", "", {0, 0.5f}, {10, 0}, {2000, size.y - 4}, 24, kText);
    text->alignment = engine::ui::Text::Anchor::MiddleLeft;
    text->fontStyle = engine::ui::Text::FontStyle::Normal;
    field->textComponent = text;
    field->characterLimit = 256;
    if (!hint.empty()) {
        // The hint never scrolls, so it is fitted to the visible field, 10 free on each side: a
        // 240 wide field gives it 220.
        engine::ui::Text* p = H::Label(rt->gameObject(), name + "Hint", hint, {0, 0.5f}, {10, 0}, {size.x - 20, size.y - 4}, 22,
                                       {0.6f, 0.6f, 0.65f, 1});
        p->alignment = engine::ui::Text::Anchor::MiddleLeft;
        p->fontStyle = engine::ui::Text::FontStyle::Normal;
        field->placeholder = p;
    }
    return field;
}

// ---- the world: camera, preview and the tile map

struct World {
    // What BuildWorld hands back to Build: the rig with its camera and generator, and the map the
    // editor will draw on.
    LevelRig rig;
    TileEditor::TileMap* map = nullptr;
};

World BuildWorld(int zone) {
    World w;
    w.rig = LevelRig::Create(LevelEditorScene::kViewSize);
    LevelTemplates::Dress(*w.rig.camera->GetComponent<engine::Camera>(), zone);
    // The editor moves the camera itself; the worm camera only lends the generator its view.
    w.rig.wormCamera->SetEnabled(false);

    GameObject* mapObject = GameObject::Create("TileMap");
    w.map = mapObject->AddComponent<TileEditor::TileMap>();
    w.map->TileSize = {1, 1};
    w.map->ResourceFoler = "Obstacles";
    // TileLayers starts without a list; this creates the empty one that the loop below appends to.
    w.map->TileLayers.emplace();
    // The order is fixed by the index used below: layer 0 holds the obstacles and layer 1 the
    // markers, which get their own alpha.
    for (const char* name : {"Obstacles", "Markers"}) {
        auto* layer = GameObject::Create(name, mapObject)->AddComponent<TileEditor::TileLayer>();
        w.map->TileLayers->emplace_back(layer);
    }
    (*w.map->TileLayers)[1]->Alpha(235);
    return w;
}

void BuildTopBar(GameObject* canvas, LevelEditor* editor) {
    GameObject* bar = Panel(canvas, "TopBar", {0, 1}, {1, 1}, 0, -kTopBar, 0, 0);
    editor->lblTitle = Caption(bar, "LblTitle", "new level", {24, -18}, {370, 60}, 30, kText);
    // A button as data: its object name, caption, face sprite and action. std::function lets
    // lambdas with different captures share one array.
    struct Item {
        const char* name;
        const char* text;
        const char* face;
        std::function<void()> click;
    };
    const Item before[] = {
        {"BtnGenerate", "Generate", "ui_button_purple", [editor] { editor->Generate(); }},
        {"BtnUndo", "Undo", "ui_button_blue", [editor] { editor->Undo(); }},
        {"BtnRedo", "Redo", "ui_button_blue", [editor] { editor->Redo(); }},
        {"BtnSave", "Save", "ui_button_green", [editor] { editor->Save(); }},
    };
    // x is the left edge of the next item. Four buttons of 142 with a gap of 8 take it from 400 to
    // 1000, the name field to 1248 and the last four buttons to 1848, which still fits a 1920 wide
    // bar.
    float x = 400;
    const Vector2 size{142, 72};
    for (const Item& item : before) {
        TextButton(bar, item.name, item.text, item.face, {0, 0.5f}, {x, 0}, size, 24)->onClick.AddListener(item.click);
        x += size.x + 8;
    }
    editor->fldSaveAs = Field(bar, "FldSaveAs", {0, 0.5f}, {x, 0}, {240, 60}, "level name");
    x += 248;
    engine::ui::InputField* name = editor->fldSaveAs.get();
    const Item after[] = {
        {"BtnSaveAs", "Save as", "ui_button_green", [editor, name] { editor->SaveAs(name->text()); }},
        {"BtnPlay", "Play", "ui_button_orange", [editor] { editor->Play(false); }},
        {"BtnRecord", "Record", "ui_button_red", [editor] { editor->Play(true); }},
        {"BtnCheck", "Check", "ui_button_purple", [editor] { editor->Check(); }},
    };
    for (const Item& item : after) {
        TextButton(bar, item.name, item.text, item.face, {0, 0.5f}, {x, 0}, size, 24)->onClick.AddListener(item.click);
        x += size.x + 8;
    }
}

// Needs editor->palette filled in beforehand, and in its final order: the buttons made here
// remember positions in that list.
void BuildPalette(GameObject* canvas, LevelEditor* editor) {
    GameObject* panel = Panel(canvas, "Palette", {0, 0}, {0, 1}, 0, 0, -kLeftPanel, kTopBar);
    Caption(panel, "LblPalette", "PALETTE", {20, -12}, {300, 40}, 26, kText);
    // The kinds as a grid of icons (keys 1-9 and 0), then the templates of the chosen kind.
    const std::vector<PaletteEntry>& entries = editor->palette;
    const float cell = 76, gap = 8;
    std::vector<int> indexInKind(entries.size());
    std::vector<int> kindCount(10, 0);
    // Numbers the entries within their own kind, whatever their order in the palette. Kinds 2, 5,
    // 2 get 0, 0, 1: the old count becomes the entry's row and is then raised. The kind is used as
    // an index, so it has to be below 10.
    for (size_t i = 0; i < entries.size(); ++i) indexInKind[i] = kindCount[static_cast<size_t>(entries[i].type)]++;
    for (int kind = 0; kind < 10; ++kind) {
        const auto type = static_cast<TileEditor::TileType>(kind);
        auto first = std::find_if(entries.begin(), entries.end(), [type](const PaletteEntry& e) { return e.type == type; });
        // A kind with no entries gets no button, but its cell stays empty, so the later kinds keep
        // their places and key numbers.
        if (first == entries.end()) continue;
        const float x = 20 + static_cast<float>(kind % 4) * (cell + gap);
        const float y = -60 - static_cast<float>(kind / 4) * (cell + gap);
        auto* rt = H::Rect(panel, "Kind_" + std::string(TileEditor::TileTypeName(type)), {0, 1}, {x, y}, {cell, cell});
        auto* face = rt->gameObject()->AddComponent<engine::ui::Image>();
        face->SetSprite("ui_slot");
        rt->gameObject()->AddComponent<engine::ui::Button>()->onClick.AddListener([editor, type] { editor->SelectKind(type); });
        editor->kindButtons.emplace_back(face);
        H::Picture(rt->gameObject(), "Icon", first->sprite, {0.5f, 0.5f}, {4, 4}, {cell - 26, cell - 26});
        // The key shown is one more than the kind, and the tenth wraps round: kind 0 shows 1 and
        // kind 9 shows 0.
        Caption(rt->gameObject(), "Key", std::to_string((kind + 1) % 10), {6, -2}, {30, 28}, 22, {0.2f, 0.16f, 0.1f, 1});
    }
    // Ten kinds in lines of four need three lines, so the list starts below them at -60 - 3 x 84 -
    // 10 = -322.
    const float listTop = -60 - 3 * (cell + gap) - 10;
    editor->lblKind = Caption(panel, "LblKind", "", {20, listTop}, {kLeftPanel - 40, 40}, 24, kText);
    const float row = 46;
    for (size_t i = 0; i < entries.size(); ++i) {
        const PaletteEntry& e = entries[i];
        // Rows are counted within the kind, so entries of different kinds land on the same spot:
        // entry 2 of any kind is at -322 - 46 - 92 = -460. The list is readable only while one
        // kind is shown at a time.
        const float y = listTop - 46 - static_cast<float>(indexInKind[i]) * row;
        auto* rt = H::Rect(panel, "Palette_" + (e.prefab.empty() ? std::string(TileEditor::TileTypeName(e.type)) : e.prefab), {0, 1},
                           {20, y}, {kLeftPanel - 40, row - 6});
        auto* face = rt->gameObject()->AddComponent<engine::ui::Image>();
        face->SetSprite("ui_slot");
        const int index = static_cast<int>(i);
        // The index is the entry's position in the whole palette, not within its kind. It is
        // copied into the lambda, since i is gone by the time of a click.
        rt->gameObject()->AddComponent<engine::ui::Button>()->onClick.AddListener([editor, index] { editor->Select(index); });
        editor->paletteButtons.emplace_back(face);
        H::Picture(rt->gameObject(), "Icon", e.sprite, {0, 0.5f}, {8, 0}, {row - 14, row - 14});
        Caption(rt->gameObject(), "Text", e.label, {row + 4, -3}, {kLeftPanel - 40 - row - 12, row - 12}, 22, {0.2f, 0.16f, 0.1f, 1});
    }
}

void BuildRows(GameObject* panel, LevelEditor* editor, std::vector<LevelEditor::Row>& rows,
               const std::vector<LevelEditor::Property>& properties, float& y) {
    // y comes in as the top of the first row and goes out as the top of the next free line, so the
    // caller can carry on below.
    for (const LevelEditor::Property& p : properties) {
        LevelEditor::Row row;
        row.property = p;
        Caption(panel, "Lbl" + p.name, p.label, {20, y}, {150, kRow - 4}, 24);
        if (p.toggle) {
            engine::ui::Button* b = TextButton(panel, "Btn" + p.name, "", "ui_button_blue", {0, 1}, {170, y}, {120, kRow - 4}, 22);
            row.value = b->gameObject()->GetComponentInChildren<engine::ui::Text>();
            // The listener keeps the row's index, not its address: push_back may move the rows in
            // memory while the list grows. The vector itself is captured by reference and must
            // outlive the widgets; the callers pass members of the editor.
            const size_t index = rows.size();
            // A toggle has no text to hand over, so the property is applied with an empty string.
            b->onClick.AddListener([editor, &rows, index] { editor->ApplyProperty(rows[index], ""); });
        } else {
            engine::ui::InputField* f = Field(panel, "Fld" + p.name, {0, 1}, {170, y}, {265, kRow - 4});
            row.field = f;
            const size_t index = rows.size();
            // Applied when the edit ends rather than at every key, so half-typed values do not
            // reach the level.
            f->onEndEdit.AddListener([editor, &rows, index](const std::string& text) { editor->ApplyProperty(rows[index], text); });
        }
        // Comes after the listener is set up, which is why rows.size() above was already this
        // row's index.
        rows.push_back(std::move(row));
        y -= kRow;
    }
}

void BuildProperties(GameObject* canvas, LevelEditor* editor) {
    GameObject* panel = Panel(canvas, "Properties", {1, 0}, {1, 1}, -kRightPanel, 0, 0, kTopBar);
    Caption(panel, "LblLevel", "LEVEL", {20, -28}, {300, 40}, 26, kText);
    // y walks down the panel: level rows, layer title, layer buttons, layer rows. A property added
    // to an earlier section pushes the later ones down by kRow, and nothing here limits the total
    // height.
    float y = -28 - kRow;
    BuildRows(panel, editor, editor->levelRows, LevelEditor::LevelProperties(), y);

    y -= 12;
    editor->lblLayer = Caption(panel, "LblLayer", "Backdrop", {20, y}, {300, 40}, 26, kText);
    y -= kRow + 4;
    struct Item {
        const char* name;
        const char* text;
        std::function<void()> click;
    };
    const Item items[] = {
        {"BtnLayerPrev", "<", [editor] { editor->SelectLayer(-1); }},
        {"BtnLayerNext", ">", [editor] { editor->SelectLayer(1); }},
        {"BtnLayerInsert", "Insert", [editor] { editor->InsertLayer(); }},
        {"BtnLayerRemove", "Remove", [editor] { editor->RemoveLayer(); }},
    };
    float x = 20;
    for (const Item& item : items) {
        // A one-character caption gets a narrow button. The test reads the second character, so a
        // caption must not be empty. The line takes 60 + 60 + 130 + 130 plus three gaps of 10,
        // from x = 20 to 430 in a panel of 460.
        const float w = item.text[1] == '\0' ? 60 : 130;
        TextButton(panel, item.name, item.text, "ui_button_blue", {0, 1}, {x, y}, {w, kRow}, 22)->onClick.AddListener(item.click);
        x += w + 10;
    }
    y -= kRow + 4;
    BuildRows(panel, editor, editor->layerRows, LevelEditor::LayerProperties(), y);
}

void BuildInspector(GameObject* canvas, LevelEditor* editor) {
    GameObject* bar = Panel(canvas, "Inspector", {0, 0}, {1, 0}, kLeftPanel, 0, kRightPanel, -kBottomBar);
    editor->lblInspColumn = Caption(bar, "LblInspColumn", "", {20, -12}, {280, 44}, 26, kText);
    editor->lblInspType = Caption(bar, "LblInspType", "", {300, -12}, {240, 44}, 26, kText);
    editor->lblInspTemplate = Caption(bar, "LblInspTemplate", "", {550, -12}, {300, 44}, 24);
    // Anchored at the bar's right end, so it moves with the width of the bar: its right edge is at
    // -136, 10 short of the Place button, which covers -126 to -16.
    editor->fldColumn = Field(bar, "FldColumn", {1, 1}, {-136, -12}, {110, 44}, "column");
    TextButton(bar, "BtnPlace", "Place", "ui_button_green", {1, 1}, {-16, -10}, {110, 48}, 24)->onClick.AddListener([editor] {
        editor->PlaceAtCursor();
    });
    editor->lblStatus = Caption(bar, "LblStatus", "", {20, -70}, {1080, 44}, 24, {1, 0.9f, 0.55f, 1});
}

}  // namespace

// Has no effect on an editor that is already built. Build looks at the file just once per session,
// on a first opening with no document waiting.
void LevelEditorScene::SetEditFile(std::optional<std::filesystem::path> file) { EditFile() = std::move(file); }

void LevelEditorScene::Build() {
    EditorSession* session = EditorSession::Instance();
    // Only fills in a missing folder, so one set on the session beforehand is kept.
    if (session->dataFolder.empty()) session->dataFolder = engine::Platform::DataFolder();

    auto* editor = GameObject::Create("LevelEditor")->AddComponent<LevelEditor>();
    editor->dataFolder = session->dataFolder;
    editor->palette = Palette::FromRegistry();
    // The level first: the world is dressed for its zone.
    if (session->doc) {
        // Moving the document out leaves the optional still holding a value, hence the reset:
        // without it the next Build would take the emptied document for one coming back from a
        // test play.
        editor->doc = std::move(*session->doc);
        session->doc.reset();
        editor->editFile = session->editFile;
        editor->SetStatus(session->status.empty() ? "Back from the test play" : session->status);
    } else if (!session->opened && EditFile()) {
        // Used for the session's first opening alone. A later Build without a waiting document
        // starts a new level instead of reopening this file.
        editor->OpenFile(*EditFile());
    } else {
        editor->Open(EditorLevel::NewLevel());
        editor->SetStatus("New level: pick from the palette, click on the map to place");
    }
    session->opened = true;
    // The message has been passed on by now; left in place, it would show up again on a later
    // return.
    session->status.clear();

    World world = BuildWorld(editor->doc.level().zone);
    engine::Camera* camera = world.rig.camera->GetComponent<engine::Camera>();
    // The view comes from the session, so after a test play the map appears at the same place and
    // zoom as it was left.
    camera->orthographicSize = session->cameraSize;
    world.rig.camera->transform().SetPosition(session->cameraPosition);
    editor->map = world.map;
    editor->preview = world.rig.generator;
    editor->camera = camera;

    GameObject* canvas = H::Canvas("EditorCanvas", 0);
    // Behind every panel: pointer input that reaches it edits the map.
    GameObject* area = H::Stretch(canvas, "MapArea")->gameObject();
    // Invisible but still an image, which is what catches the pointer; the panels come later on
    // the canvas and so take their own input first.
    area->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
    editor->mapArea = area;
    area->AddComponent<MapWheel>()->editor = editor;
    // Created between the map area and the panels, so the marks lie over the map and under the
    // panels.
    editor->overlay = H::Stretch(canvas, "MapMarks")->gameObject();
    BuildTopBar(canvas, editor);
    BuildPalette(canvas, editor);
    BuildProperties(canvas, editor);
    BuildInspector(canvas, editor);

    // The level arrives as an argument and the check runs in the session, so this callback does
    // not touch the editor object.
    editor->onCheck = [session](const LevelData& level) { return session->Check(level); };
    // The callback is stored in the editor but goes through a Ref, which can be tested for an
    // editor that no longer exists before its fields are read.
    engine::Ref<LevelEditor> ref = editor;
    editor->onPlay = [ref, session](const LevelData& level, bool record) {
        if (!ref) return;
        // Everything the next Build needs is stored before StartPlay. The document is copied, not
        // moved, because the editor must still have its own if the play is refused.
        session->doc = ref->doc;
        session->editFile = ref->editFile;
        if (ref->camera) {
            session->cameraPosition = ref->camera->transform().position();
            session->cameraSize = ref->camera->orthographicSize;
        }
        session->StartPlay(level, record);
        if (!session->playing()) {  // refused: stay, and say why
            // The editor stays open with the live document, so the stored copy is dropped;
            // otherwise a later Build would bring back this older state.
            session->doc.reset();
            ref->SetStatus(session->status);
        }
    };
}
