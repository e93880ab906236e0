#pragma once
// The inchworm: every tap toggles bent/straight and moves it half a step right, snapped to a grid
// whose parity matches the pose (bent on even indices, straight on odd). Taps are buffered up to
// maxRememberTaps and spaced by Settings::coolDown; at most one move per frame. A hazard calls
// Die(): a shield absorbs the hit (then a 1 s blink keeps the worm safe), otherwise the worm leaves
// its debris, goes inactive and raises ondeath.
#include <memory>
#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/meta/Shop.h"

class Worm : public engine::Component {
public:
    // Designer-set.
    std::shared_ptr<const engine::Sprite> unbent, bent;
    engine::Ref<engine::GameObject> unbentCollider, bentCollider;
    engine::Ref<engine::GameObject> unbentShield, bentShield;
    engine::AudioClipPtr sfxUp;    // when it bends
    engine::AudioClipPtr sfxDown;  // when it straightens
    engine::Ref<engine::GameObject> brokenWormPrefab;
    engine::Event<> ondeath;
    bool log = false;
    bool isBent = false;

    int maxRememberTaps = 1;
    float volume = 1;  // of sfxUp / sfxDown

    bool disableControl = false;
    bool withShield = false;
    bool immortal = false;
    bool ai = false;  // ignores touches and clicks; only Tap() moves it

    void Start() override;
    void Update() override;

    void Tap();
    void DropTaps() { taps = 0; }
    int GetRememberedTaps() const { return taps; }
    bool IsBended() const { return isBent; }
    void OnPointerDown();  // one move now, ignoring cool-down and buffer
    void ApplyAppearance();
    void Shield(bool on);
    void Applyskin(const Shop::Skin* skin);  // nullptr changes nothing
    void Blink(float seconds);
    // Immortal for the rest of the level (the finish): a blink that ends later leaves it so.
    void MakeImmortal();
    void Die();

    float coolDownTimer = 0;
    int taps = 0;
    int prevTouchCount = 0;
    std::optional<Shop::Skin> currentSkin;

private:
    engine::SpriteRenderer* Renderer();
    engine::Routine Blinking(float t);

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    bool immortalForGood_ = false;
};
