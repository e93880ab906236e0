/*
 * Polls the preference store's count of failed saves every frame and shows a banner for a few
 * seconds when the count has grown. Instance() creates the object, Awake builds the banner hidden,
 * and Update shows and hides it, so code that saves does not have to report a failure here.
 */
#include "game/core/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
// Above every scene's canvases.
constexpr int kSortingOrder = 1000;
}  // namespace

// Awake sets the static, so this return relies on AddComponent having run Awake before it comes
// back.
SaveNotice* SaveNotice::Instance() {
    if (!instance) engine::GameObject::Create("SaveNotice")->AddComponent<SaveNotice>();
    return instance;
}

void SaveNotice::Awake() {
    if (instance && instance != this) {
        // A duplicate leaves before it builds a panel, and its OnDestroy keeps the static, which
        // still points at the first copy.
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    gameObject()->AddComponent<engine::ui::Canvas>()->sortingOrder = kSortingOrder;

    panel_ = engine::GameObject::Create("SaveNoticePanel", gameObject());
    auto* rect = panel_->AddComponent<engine::ui::RectTransform>();
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, -140});
    rect->SetSizeDelta({1000, 110});
    auto* badge = panel_->AddComponent<engine::ui::Image>();
    badge->SetSprite("ui_panel_dark");
    badge->raycastTarget = false;

    engine::GameObject* label = engine::GameObject::Create("LblSaveNotice", panel_);
    auto* labelRect = label->AddComponent<engine::ui::RectTransform>();
    labelRect->SetAnchorMin({0, 0});
    labelRect->SetAnchorMax({1, 1});
    labelRect->SetSizeDelta({0, 0});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->SetText(kText);
    text->fontSize = 52;
    text->fontStyle = engine::ui::Text::FontStyle::Bold;
    text->alignment = engine::ui::Text::Anchor::MiddleCenter;
    text->color = {1, 0.85f, 0.3f, 1};
    text->raycastTarget = false;
    // Only the panel is switched off. The component sits on the parent object, which has to stay
    // active for Update to notice failures.
    panel_->SetActive(false);

    // Failures before this notice existed (at start-up) are shown too.
    seenFailures_ = 0;
}

void SaveNotice::Update() {
    if (instance != this || !panel_) return;
    const int failures = engine::PlayerPrefs::Instance().SaveFailures();
    const float now = engine::Time::unscaledTime();
    if (failures > seenFailures_) {
        seenFailures_ = failures;
        // A failure while the banner is up counts as seen but does not extend it: shown at 10 s,
        // it goes at 13 s even if another save fails at 12 s.
        if (!panel_->activeSelf()) {
            panel_->SetActive(true);
            hideAt_ = now + kShowSeconds;
        }
    } else if (panel_->activeSelf() && now >= hideAt_) {
        panel_->SetActive(false);
    }
}

void SaveNotice::OnDestroy() {
    if (instance == this) instance = nullptr;
}
