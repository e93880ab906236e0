/*
 * Runs the level map: Start settles the wallet, lays out the icons and scrolls to the current
 * level, and Update copies the recoverer's lives and countdown to the labels. The layout is a
 * chain: icons take the points' positions, the worm takes its icon's, and the scroll value between
 * the ends comes from the worm's, so the order of those steps matters. On the first visit Start
 * ends with a sweep over the whole map instead of the check for no lives.
 */
#include "game/meta/LevelSelect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/CappedSum.h"
#include "game/core/CoinLedger.h"
#include "game/core/MenuManager.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/meta/LevelIcon.h"
#include "game/meta/LivesRecoverer.h"
#include "game/play/SecondsToTime.h"

using V = MyPlayerPrefs::Variables;

namespace {

constexpr int kDebugGrant = 10000;  // lives and coins of a debug build

// Every object under root gets the suffix, so the parts of each copy are told apart by name.
void AppendToNames(engine::GameObject& root, const std::string& suffix) {
    // The root keeps its name, since PlaceIcons names it itself; with suffix "3" a child "Label"
    // becomes "Label3", at every depth.
    for (int i = 0; i < root.transform().childCount(); ++i) {
        engine::GameObject& child = *root.transform().GetChild(i)->gameObject();
        child.name += suffix;
        AppendToNames(child, suffix);
    }
}

}  // namespace

std::vector<LevelIcon*> LevelSelect::Icons() const {
    if (!map) return {};
    return map->gameObject()->GetComponentsInChildren<LevelIcon>();
}

void LevelSelect::Start() {
    {
        MyPlayerPrefs::Batch refund;  // paid once: the coins and the cleared refund land together
        const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
        const int held = MyPlayerPrefs::GetValue(V::ReturnMoney, 0);
        MyPlayerPrefs::SetValue(V::Balance, CappedSum(balance, held));
        MyPlayerPrefs::SetValue(V::ReturnMoney, 0);
        // Records how far the balance really moved, which is less than held if the sum was capped.
        // With 100 coins and 30 held, the balance becomes 130 and the entry gets +30 and -30.
        CoinLedger::Record("refund", static_cast<int64_t>(CappedSum(balance, held)) - balance, -static_cast<int64_t>(held));
    }
    if (Settings::isDebugBuild) {
        MyPlayerPrefs::Batch grant;
        // Read again after the refund, so the recorded difference starts from the refunded
        // balance: from 130 coins it is 9870.
        const int balance = MyPlayerPrefs::GetValue(V::Balance, 0);
        MyPlayerPrefs::SetValue(V::Lives, kDebugGrant);
        MyPlayerPrefs::SetValue(V::Balance, kDebugGrant);
        CoinLedger::Record("debug grant", static_cast<int64_t>(kDebugGrant) - balance);
    }
    LivesRecoverer::Instance();

    // Has to precede the worm's placement, which copies an icon's position after the icons have
    // moved to their points.
    ResizeMap();
    if (lblBalance) lblBalance->SetText(std::to_string(MyPlayerPrefs::GetValue(V::Balance, 0)));

    const std::vector<LevelIcon*> icons = Icons();
    const int currentLevel = MyPlayerPrefs::GetValue(V::CurrentLevel, 0);
    if (dancingWorm && currentLevel >= 0 && currentLevel < static_cast<int>(icons.size())) {
        const auto* at = icons[static_cast<size_t>(currentLevel)]->GetComponent<engine::ui::RectTransform>();
        if (at) dancingWorm->SetPosition(at->position());
    }

    const bool mapShowed = MyPlayerPrefs::GetValue(V::IsMapShowed, false);

    MusicPlayer* player = MusicPlayer::Instance();
    if (!player->IsPlaying(music)) {
        player->StopAll();
        if (music) player->Play(music, true, true, 1);
    }

    SetScroll(ScrollStart(currentLevel, icons));

    if (dancingWorm) dancingWorm->transform().SetAsLastSibling();
    if (block) block->SetActive(false);

    if (!mapShowed) StartCoroutine(ShowAllMap());
    else if (MyPlayerPrefs::GetValue(V::Lives, Settings::maxLives) <= 0) ShowNoLivesPanel();
}

// With 20 icons, levels 0 to 4 give 1 and levels 16 to 19 give 0. The rest interpolate: with the
// first icon at y 0, the last at 2000 and the worm at 500, the value is 0.75. An empty list
// returns at one of the two edge checks, so front() and back() are not reached without icons.
float LevelSelect::ScrollStart(int c, const std::vector<LevelIcon*>& icons) const {
    const int n = static_cast<int>(icons.size());
    if (c < kEdgeLevels) return 1;
    if (c > n - kEdgeLevels) return 0;
    // Between the ends c is a valid index, so the worm stands on its icon.
    const auto* first = icons.front()->GetComponent<engine::ui::RectTransform>();
    const auto* last = icons.back()->GetComponent<engine::ui::RectTransform>();
    if (!first || !last || !dancingWorm) return 1;
    const float span = last->position().y - first->position().y;
    if (span == 0) return 1;
    return 1 - (dancingWorm->position().y - first->position().y) / span;
}

void LevelSelect::SetScroll(float value) {
    // Told even when the value stays: the map may just have been resized under the view.
    if (!scroller) return;
    scroller->SetValueWithoutNotify(value);
    scroller->onValueChanged.Invoke(scroller->value());
}

void LevelSelect::Update() {
    const LivesRecoverer* recoverer = LivesRecoverer::Instance();
    const bool recovering = recoverer->timeToNextLive >= 0;
    // With 30 of 120 seconds left the heart is 0.75 full. The recoverer refreshes its countdown
    // about once a second, so the fill moves in steps.
    if (redHeart) redHeart->fillAmount = recovering ? 1 - recoverer->timeToNextLive / recoverer->nextLiveTime : 1;
    if (plusOne) plusOne->gameObject()->SetActive(recovering);
    if (lblLives) {
        std::string text = "x";  // not "x" + to_string(): GCC 12 warns (-Wrestrict) on that insert
        text += std::to_string(std::min(kLivesShown, recoverer->lives));
        lblLives->SetText(text);
    }
    if (lblNextLife) {
        const bool below = recovering && recoverer->lives < Settings::maxLives;
        lblNextLife->gameObject()->SetActive(below);
        // Rounded up: the counter shows 00:00 only as the life arrives.
        if (below) lblNextLife->SetText(SecondsToTime::Convert(static_cast<int>(std::ceil(recoverer->timeToNextLive))));
    }
}

void LevelSelect::OpenSettings() {
    ButtonSound::PlayYes();
    VexoTools::Common::MenuManager::Instance()->ShowMenu("SettingsMenu", false, {}, false, true);
}

void LevelSelect::ShowNoLivesPanel() {
    if (pnlNoLives) pnlNoLives->SetActive(true);
}

void LevelSelect::FirstScene() {
    ButtonSound::PlayYes();
    engine::SceneManager::LoadScene("FirstScene");
}

void LevelSelect::Multiplayer() {
    if (LivesRecoverer::Instance()->lives > 0) {
        ButtonSound::PlayYes();
        engine::SceneManager::LoadScene("MultiplayerMenu");
        return;
    }
    ButtonSound::PlayNo();
    ShowNoLivesPanel();
}

engine::Routine LevelSelect::ShowAllMap() {
    if (block) block->SetActive(true);
    SetScroll(0);
    co_await engine::Seconds{kIntroDelay};
    float v = 0;
    for (;;) {
        // The cap at 1 makes the last step land exactly on the map's start, and SetScroll runs
        // before the exit test so that step is applied too.
        v = std::min(1.0f, v + engine::Time::deltaTime() * kIntroSpeed);
        SetScroll(v);
        if (v >= 1) break;
        co_await engine::NextFrame{};
    }
    if (block) block->SetActive(false);
    // Stored only after the whole sweep, so a player who leaves midway gets it again on the next
    // visit.
    MyPlayerPrefs::SetValue(V::IsMapShowed, true);
}

void LevelSelect::ResizeMap() {
    if (!map) return;
    const auto* picture = map->GetComponent<engine::ui::Image>();
    if (picture && picture->sprite() && picture->sprite()->rect.width > 0) {
        const engine::Rect texture = picture->sprite()->rect;
        const float width = map->rect().width;
        // Keeps the picture's proportions: a 1000 by 4000 picture on a map 500 wide gives a height
        // of 2000. The width test above keeps the division away from zero.
        map->SetSizeDelta({0, texture.height / texture.width * width});
    }
    const std::vector<LevelIcon*> icons = Icons();
    for (size_t i = 0; i < icons.size() && i < points.size(); ++i) {
        auto* icon = icons[i]->GetComponent<engine::ui::RectTransform>();
        if (icon && points[i]) icon->SetPosition(points[i]->position());
    }
}

void LevelSelect::PlaceIcons(int count) {
    engine::GameObject* prefab = engine::Resources::Load(levelIconPrefab);
    if (!prefab || !map) return;
    const size_t n = count < 0 ? points.size() : std::min(points.size(), static_cast<size_t>(count));
    const auto* templateRect = prefab->GetComponent<engine::ui::RectTransform>();
    for (size_t i = 0; i < n; ++i) {
        if (!points[i]) continue;
        engine::GameObject* copy = engine::Instantiate(*prefab, &map->transform());
        copy->SetActive(true);
        const std::string number = std::to_string(i + 1);
        copy->name = "Level" + number + "Icon";
        AppendToNames(*copy, number);
        copy->transform().SetLocalScale({1, 1, 1});
        auto* rect = copy->GetComponent<engine::ui::RectTransform>();
        if (rect) {
            if (templateRect) rect->SetSizeDelta(templateRect->sizeDelta());
            rect->SetPosition(points[i]->position());
        }
        if (auto* icon = copy->GetComponent<LevelIcon>()) {
            // Index and label differ by one: the first point gives level 0, shown as "1".
            // LevelIcon::Start builds its store keys from level, so it must be set before that
            // runs.
            icon->level = static_cast<int>(i);
            if (icon->levelNum) icon->levelNum->SetText(number);
        }
    }
    // The new icons were added to the map after the worm, so it is moved back to the last place in
    // the sibling order.
    if (dancingWorm) dancingWorm->transform().SetAsLastSibling();
}
