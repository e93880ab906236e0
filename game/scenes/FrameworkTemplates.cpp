/*
 * Builds the alert window and the loading menu in code, as templates registered by resource path.
 * Each builder receives an empty root, covers it with a dimming backdrop, adds the menu component
 * and then a centred panel of child objects. The small helpers each add one component and return
 * it, so the builders can hand the parts the menu has to change to its fields.
 */
#include "game/scenes/FrameworkTemplates.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/AlertWindow.h"
#include "game/core/LoadingMenu.h"

namespace game::scenes {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using engine::Vector2;

// Black at 0.6 opacity, so 40% of the picture behind still shows.
constexpr engine::Color kDim{0, 0, 0, 0.6f};
constexpr engine::Color kWhite{1, 1, 1, 1};

// With the anchors at the parent's corners, the size delta is added to the parent's size. An inset
// of 16 gives -32, which is 16 off each side.
RectTransform* Stretch(GameObject& go, Vector2 inset = {}) {
    auto* rt = go.AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({-2 * inset.x, -2 * inset.y});
    return rt;
}

RectTransform* Place(GameObject& go, Vector2 position, Vector2 size) {
    auto* rt = go.AddComponent<RectTransform>();
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

engine::ui::Image* Picture(GameObject& go, const char* sprite, bool raycast) {
    auto* img = go.AddComponent<engine::ui::Image>();
    img->SetSprite(sprite);
    img->raycastTarget = raycast;
    return img;
}

engine::ui::Text* Label(GameObject& go, int size, engine::ui::Text::FontStyle style) {
    auto* t = go.AddComponent<engine::ui::Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->alignment = engine::ui::Text::Anchor::MiddleCenter;
    t->color = kWhite;
    // Text lets clicks through, so a label lying over a button does not swallow its press.
    t->raycastTarget = false;
    return t;
}

// A full-screen backdrop that also keeps clicks from reaching what lies behind the menu.
void Backdrop(GameObject& root) {
    Stretch(root);
    auto* img = root.AddComponent<engine::ui::Image>();
    img->color = kDim;
}

struct AnswerButton {
    engine::ui::Button* button;
    engine::ui::Text* label;
};

// The picture must take raycasts, since it is the button's click area. The label's insets leave it
// 268 x 92 of the 300 x 108 button.
AnswerButton MakeButton(GameObject& panel, const char* name, const char* sprite, float x) {
    GameObject* go = GameObject::Create(name, &panel);
    Place(*go, {x, -140}, {300, 108});
    Picture(*go, sprite, true);
    auto* button = go->AddComponent<engine::ui::Button>();
    GameObject* text = GameObject::Create("Label", go);
    Stretch(*text, {16, 8});
    return {button, Label(*text, 40, engine::ui::Text::FontStyle::Bold)};
}

void BuildAlertWindow(GameObject& root) {
    Backdrop(root);
    auto* alert = root.AddComponent<VexoTools::Common::AlertWindow>();

    GameObject* panel = GameObject::Create("Panel", &root);
    Place(*panel, {}, {800, 460});
    Picture(*panel, "ui_panel_dark", true);

    GameObject* message = GameObject::Create("Message", panel);
    auto* mrt = Stretch(*message);
    // Overrides part of Stretch: the message keeps the upper 55% of the panel, 253 of its 460
    // units. Taking 50 off the height leaves 203, and the shift by -25 puts that whole margin at
    // the top instead of half at each end.
    mrt->SetAnchorMin({0, 0.45f});
    mrt->SetSizeDelta({-120, -50});  // 60 units from the sides, 50 from the top
    mrt->SetAnchoredPosition({0, -25});
    alert->lblText = Label(*message, 36, engine::ui::Text::FontStyle::Normal);

    // The centres lie 360 apart and each button is 300 wide, which leaves a gap of 60.
    const AnswerButton refuse = MakeButton(*panel, "Refuse", "ui_button_red", -180);
    const AnswerButton accept = MakeButton(*panel, "Accept", "ui_button_green", 180);
    alert->btnRefuse = refuse.button;
    alert->lblRefuse = refuse.label;
    alert->btnAccept = accept.button;
    alert->lblAccept = accept.label;
    refuse.button->onClick.AddListener(alert, &VexoTools::Common::AlertWindow::Reject);
    accept.button->onClick.AddListener(alert, &VexoTools::Common::AlertWindow::Accept);
}

void BuildLoadingMenu(GameObject& root) {
    Backdrop(root);
    auto* menu = root.AddComponent<VexoTools::Common::LoadingMenu>();
    menu->menuName = "LoadingMenu";

    GameObject* panel = GameObject::Create("Panel", &root);
    Place(*panel, {}, {800, 440});
    Picture(*panel, "ui_panel_dark", true);

    GameObject* spinner = GameObject::Create("Spinner", panel);
    Place(*spinner, {0, 60}, {128, 128});
    Picture(*spinner, "ui_spinner", false);
    // This field takes the whole object, while `progressBar` below takes the Image component.
    menu->image = spinner;

    GameObject* back = GameObject::Create("ProgressBack", panel);
    Place(*back, {0, -110}, {700, 44});
    Picture(*back, "ui_progress_back", false);
    GameObject* fill = GameObject::Create("ProgressFill", back);
    // Filling the back exactly, the bar keeps its full 700 x 44 rectangle; progress changes
    // `fillAmount`, not the size, so 0.5 shows 350 units.
    Stretch(*fill);
    engine::ui::Image* bar = Picture(*fill, "ui_progress_fill", false);
    bar->type = engine::ui::Image::Type::Filled;
    bar->fillMethod = engine::ui::Image::FillMethod::Horizontal;
    bar->fillOrigin = 0;
    // Starts empty, so no progress shows before the first is reported.
    bar->fillAmount = 0;
    menu->progressBar = bar;
}

}  // namespace

// Has to run before either menu is requested by its path.
void FrameworkTemplates::Register() {
    engine::Resources::Register(kAlertWindow, BuildAlertWindow);
    engine::Resources::Register(kLoadingMenu, BuildLoadingMenu);
}

}  // namespace game::scenes
