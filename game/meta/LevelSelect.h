#pragma once
// The level map: a tall picture scrolled vertically with one icon per level at the designer's
// anchor points, the dancing worm on the current level, the coin balance, the lives count with a
// heart that fills towards the next life, and the race and back buttons. On the first visit the
// map sweeps once from its end to its start while input is blocked. Coins paid for boosters of a
// level left before it started come back to the wallet when the map opens.
//
// Scroll bar value: 1 shows the start of the map (the first levels), 0 its end.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

class LevelIcon;

class LevelSelect : public engine::Component {
public:
    static constexpr float kIntroDelay = 0.5f;   // seconds at the map's end before the sweep
    static constexpr float kIntroSpeed = 0.2f;   // scroll bar value per second: a 5 s sweep
    static constexpr int kLivesShown = 999;      // the counter's largest number
    static constexpr int kEdgeLevels = 5;        // levels at either end that scroll to the map's end

    // Designer-set.
    engine::Ref<engine::ui::Scrollbar> scroller;
    engine::AudioClipPtr music;
    std::vector<engine::Ref<engine::ui::RectTransform>> points;  // one per level, in level order
    std::string levelIconPrefab;                     // template path of an icon, for PlaceIcons
    engine::Ref<engine::ui::RectTransform> dancingWorm;
    engine::Ref<engine::ui::RectTransform> map;      // carries the map picture
    engine::Ref<engine::GameObject> block;           // swallows input during the introduction
    engine::Ref<engine::ui::Text> lblLives;
    engine::Ref<engine::ui::Text> lblBalance;
    engine::Ref<engine::ui::Image> redHeart;
    engine::Ref<engine::ui::Text> plusOne;
    engine::Ref<engine::GameObject> pnlNoLives;
    engine::Ref<engine::ui::Text> lblNextLife;  // "mm:ss" to the next life while lives are below the maximum

    void Start() override;
    void Update() override;

    void ShowNoLivesPanel();
    void FirstScene();   // back button
    void Multiplayer();  // race button
    void OpenSettings(); // gear button: the settings menu over the map
    engine::Routine ShowAllMap();

    // Designer tools. ResizeMap fits the map's height to its picture and puts icon i on point i.
    // PlaceIcons makes an icon from the template for each of the first `count` points (all of
    // them when count is negative).
    void ResizeMap();
    void PlaceIcons(int count = -1);

    // The icons under the map, in hierarchy order (the order of their levels).
    std::vector<LevelIcon*> Icons() const;

private:
    void SetScroll(float value);
    float ScrollStart(int currentLevel, const std::vector<LevelIcon*>& icons) const;
};
