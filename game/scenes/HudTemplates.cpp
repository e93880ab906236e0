/*
 * Builds three game objects in code and supplies the UI pieces that they and the scenes are made
 * of. Register ties a resource path to each builder; a builder receives an existing root, hangs
 * children and components on it and, for the result panel, hands the new labels and buttons to
 * WinMenu's fields. The UI pieces stack: Rect places a rectangle, Label and Picture put a text or
 * an image on one, and ButtonWith turns a Picture into something clickable. Sibling order matters
 * in the UI, since a later sibling is drawn over an earlier one.
 */
#include "game/scenes/HudTemplates.h"

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Armature.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/play/Flag.h"
#include "game/play/TestHazard.h"
#include "game/play/WinMenu.h"
#include "game/scenes/SceneAssets.h"

using engine::GameObject;
using engine::Vector2;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};

// An animation file that does not load leaves its armature without data: the piece stands still.
void LoadArmature(engine::Armature* a, const std::string& file) {
    try {
        // The file is read before SetData is called, so a load that throws leaves the armature
        // untouched. Only AnimationFileError is caught here; another exception type would pass on
        // to whoever is building the template.
        a->SetData(engine::AnimationLibrary::LoadArmature((AssetsFolder() / "anim" / file).string()));
    } catch (const engine::AnimationFileError& e) {
        engine::Log::Error(e.what());
    }
}

void BuildFlag(GameObject& root) {
    auto* pole = GameObject::Create("Pole", &root)->AddComponent<engine::SpriteRenderer>();
    pole->SetSprite("flag_pole");
    pole->sortingOrder = 4;
    auto* cloth = GameObject::Create("Cloth", &root);
    cloth->transform().SetLocalPosition({0.04f, 0.92f, 0});
    auto* clothPicture = cloth->AddComponent<engine::SpriteRenderer>();
    clothPicture->SetSprite("flag_cloth");
    // One above the pole's 4, so the cloth is drawn in front of it.
    clothPicture->sortingOrder = 5;
    // The trigger covers the pole from the ground up, so a worm standing at the pole arrives.
    auto* box = root.AddComponent<engine::BoxCollider2D>();
    box->SetTrigger(true);
    box->SetSize({0.5f, 2.6f});
    // The box is centred on its offset, so half the height lifts its bottom edge to the root: 1.3
    // - 2.6 / 2 = 0, and the trigger spans y 0 to 2.6 and x -0.25 to 0.25. Change the height and
    // the offset together.
    box->SetOffset({0, 1.3f});
    LoadArmature(root.AddComponent<engine::Armature>(), "flag.json");
    root.AddComponent<Flag>();
}

void BuildTestHazard(GameObject& root) {
    // Stands on the ground row's top edge (y = 2); only x is set by the level.
    root.transform().SetPosition({0, 2, 0});
    auto* picture = GameObject::Create("Marker", &root)->AddComponent<engine::SpriteRenderer>();
    picture->SetSprite("spikes");
    picture->color = {1, 0.35f, 0.35f, 1};
    picture->sortingOrder = 3;
    auto* box = root.AddComponent<engine::BoxCollider2D>();
    box->SetTrigger(true);
    box->SetSize(HudTemplates::kHazardSize);
    // Half the height again puts the bottom of the box on the root. With the root at y = 2 and a
    // height of 1, the trigger covers y 2 to 3.
    box->SetOffset({0, HudTemplates::kHazardSize.y / 2});
    root.AddComponent<TestHazard>();
}

void BuildWinMenu(GameObject& root) {
    auto* rt = root.AddComponent<engine::ui::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the root as large as its parent, so
    // the shade darkens the whole of it.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    auto* shade = root.AddComponent<engine::ui::Image>();
    shade->color = {0, 0, 0, 0.45f};
    auto* menu = root.AddComponent<WinMenu>();
    menu->menuName = "WinMenu";

    // The panel is 900 x 780 about its centre. Pieces anchored at {0.5, 1} are measured down from
    // its top edge, those at {0.5, 0} up from its bottom edge and the kCenter ones from the
    // middle, so a change of height moves the three groups apart or together.
    GameObject* panel = HudTemplates::Picture(&root, "Panel", "ui_panel", kCenter, {0, 0}, {900, 780})->gameObject();
    HudTemplates::Label(panel, "LblWinTitle", "LEVEL COMPLETE", {0.5f, 1}, {0, -70}, {800, 90}, 64, kInk);
    // An empty star holds the place of the one a finish within the star time fills in.
    HudTemplates::Picture(panel, "StarSlot", "ui_star_empty", {0.5f, 1}, {0, -175}, {140, 140});
    // Same place and size as the empty slot and created after it, so while the filled star is
    // visible it hides the slot completely.
    HudTemplates::Picture(panel, "Star", "ui_star", {0.5f, 1}, {0, -175}, {140, 140});
    HudTemplates::Label(panel, "LblYourTimeCaption", "TIME", kCenter, {-200, 40}, {300, 60}, 40, kInk);
    menu->lblYourTime = HudTemplates::Label(panel, "LblWinYourTime", "00:00", kCenter, {-200, -30}, {300, 70}, 56, kInk);
    HudTemplates::Label(panel, "LblStarTimeCaption", "STAR", kCenter, {200, 40}, {300, 60}, 40, kInk);
    menu->lblStarTime = HudTemplates::Label(panel, "LblWinStarTime", "00:00", kCenter, {200, -30}, {300, 70}, 56, kInk);
    HudTemplates::Label(panel, "LblWinDeathCaption", "DEATHS", kCenter, {-250, -115}, {220, 60}, 36, kInk);
    menu->lblDeath = HudTemplates::Label(panel, "LblWinDeath", "0", kCenter, {-100, -115}, {100, 60}, 44, kInk);
    GameObject* reward = HudTemplates::Rect(panel, "Reward", kCenter, {200, -115}, {300, 60})->gameObject();
    HudTemplates::Picture(reward, "RewardCoin", "ui_coin", kCenter, {-90, 0}, {56, 56});
    menu->lblReward = HudTemplates::Label(reward, "LblWinReward", "0", kCenter, {0, 0}, {120, 60}, 44, kInk);

    menu->btnRestart = HudTemplates::ButtonWith(panel, "BtnRestart", "ui_button_orange", "ui_icon_restart", {0.5f, 0}, {-260, 70}, {220, 140})->gameObject();
    menu->btnMenu = HudTemplates::ButtonWith(panel, "BtnMenu", "ui_button_blue", "ui_icon_menu", {0.5f, 0}, {0, 70}, {220, 140})->gameObject();
    menu->btnNext = HudTemplates::ButtonWith(panel, "BtnNext", "ui_button_green", "ui_icon_next", {0.5f, 0}, {260, 70}, {220, 140})->gameObject();
    // Takes the same spot as BtnMenu, at x = 0, and is wider: it spans -150 to 150 where BtnMenu
    // spans -110 to 110. The two would overlap if both were visible, which is why this one starts
    // inactive.
    menu->btnLastNext = HudTemplates::ButtonWith(panel, "BtnLastNext", "ui_button_green", "ui_icon_next", {0.5f, 0}, {0, 70}, {300, 140})->gameObject();
    menu->btnLastNext->SetActive(false);
    // Under the panel: the recorded run, to watch or to keep.
    GameObject* replay = HudTemplates::Rect(&root, "WinReplayButtons", kCenter, {0, -470}, {700, 100})->gameObject();
    // An empty icon name makes a plain face, and the caption is then added as a child label.
    // Labels ignore raycasts, so a tap on the words still reaches the button.
    engine::ui::Button* watch = HudTemplates::ButtonWith(replay, "BtnWatch", "ui_button_purple", "", kCenter, {-175, 0}, {330, 96});
    watch->onClick.AddListener(menu, &WinMenu::Watch);
    HudTemplates::Label(watch->gameObject(), "LblWatch", "WATCH", kCenter, {0, 2}, {310, 70}, 34);
    engine::ui::Button* save = HudTemplates::ButtonWith(replay, "BtnSaveReplay", "ui_button_purple", "", kCenter, {175, 0}, {330, 96});
    save->onClick.AddListener(menu, &WinMenu::SaveReplay);
    menu->lblSaveReplay = HudTemplates::Label(save->gameObject(), "LblSaveReplay", "SAVE REPLAY", kCenter, {0, 2}, {310, 70}, 34);
    // The group is handed to the menu as one object, so both buttons can be shown or hidden
    // together; it starts hidden.
    menu->replayButtons = replay;
    replay->SetActive(false);

    auto* anim = root.AddComponent<engine::Armature>();
    LoadArmature(anim, "win_menu.json");
    menu->anim = anim;
    // Done last, after the fields are wired: an instance starts hidden and has to be activated
    // before it is seen.
    root.SetActive(false);
}

}  // namespace

void HudTemplates::Register() {
    engine::Resources::Register(flag, BuildFlag);
    engine::Resources::Register(winMenu, BuildWinMenu);
    engine::Resources::Register(testHazard, BuildTestHazard);
}

GameObject* HudTemplates::Canvas(const std::string& name, int sortingOrder) {
    GameObject* o = GameObject::Create(name);
    o->AddComponent<engine::ui::Canvas>()->sortingOrder = sortingOrder;
    return o;
}

engine::ui::RectTransform* HudTemplates::Rect(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position,
                                          Vector2 size) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<engine::ui::RectTransform>();
    // Both anchors are the same point, so the rectangle keeps its fixed size whatever the parent's
    // size. With the pivot there too, position is the gap from that point: anchor {0.5, 1} and y =
    // -70 put the top edge 70 below the parent's top.
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

engine::ui::RectTransform* HudTemplates::Stretch(GameObject* parent, const std::string& name) {
    auto* rt = GameObject::Create(name, parent)->AddComponent<engine::ui::RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    // With the anchors on the parent's corners the size delta is added to the parent's size, so
    // zero means exactly the parent's size.
    rt->SetSizeDelta({0, 0});
    return rt;
}

engine::ui::Text* HudTemplates::Label(GameObject* parent, const std::string& name, const std::string& text, Vector2 anchor,
                                  Vector2 position, Vector2 size, int fontSize, engine::Color color) {
    auto* label = Rect(parent, name, anchor, position, size)->gameObject()->AddComponent<engine::ui::Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    // Bold and centred are just the starting style; callers that want another set alignment or
    // fontStyle on the returned text.
    label->fontStyle = engine::ui::Text::FontStyle::Bold;
    label->alignment = engine::ui::Text::Anchor::MiddleCenter;
    label->color = color;
    // Without this a caption lying on a button would take the tap meant for the button.
    label->raycastTarget = false;
    return label;
}

engine::ui::Image* HudTemplates::Picture(GameObject* parent, const std::string& name, const std::string& sprite,
                                     Vector2 anchor, Vector2 position, Vector2 size) {
    auto* image = Rect(parent, name, anchor, position, size)->gameObject()->AddComponent<engine::ui::Image>();
    image->SetSprite(sprite);
    image->raycastTarget = false;
    return image;
}

engine::ui::Button* HudTemplates::ButtonWith(GameObject* parent, const std::string& name, const std::string& sprite,
                                         const std::string& icon, Vector2 anchor, Vector2 position, Vector2 size) {
    engine::ui::Image* face = Picture(parent, name, sprite, anchor, position, size);
    // Picture switches raycasts off, so the face has to switch them back on or the button could
    // not be pressed.
    face->raycastTarget = true;
    // The icon is a square of 60% of the button's height, so a 140 high button gets an 84 x 84
    // icon. It stays out of raycasts and lets presses through to the face.
    if (!icon.empty()) Picture(face->gameObject(), name + "Icon", icon, kCenter, {0, 0}, {size.y * 0.6f, size.y * 0.6f});
    return face->gameObject()->AddComponent<engine::ui::Button>();
}
