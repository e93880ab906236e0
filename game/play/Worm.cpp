/*
 * Turns taps into grid moves and handles the worm's look, shield, blinking and death. Update reads
 * input into a small buffer through Tap, and once the cool-down is over it spends one buffered tap
 * on OnPointerDown, which flips the pose and moves the worm. ApplyAppearance derives sprite,
 * colliders and shields from isBent and withShield. Die and Blinking meet in the immortal flag.
 */
#include "game/play/Worm.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/Settings.h"

namespace {

constexpr float kBlinkPeriod = 0.15f;  // seconds between visible and hidden
constexpr float kHiddenAlpha = 0.3f;
constexpr float kShieldBlink = 1.0f;   // seconds of safety after the shield is used up

void SetActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void Worm::Start() { Renderer(); }

engine::SpriteRenderer* Worm::Renderer() {
    // Looked up on first use, so ApplyAppearance and Applyskin also work before Start has run.
    if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
    return spriteRenderer.get();
}

void Worm::Update() {
    using engine::Input;
    if (disableControl) {
        taps = 0;
        // Kept current while control is off, so a finger already down when control returns does
        // not count as a new tap.
        prevTouchCount = Input::touchCount();
        return;
    }
    const int n = Input::touchCount();
    if (n > prevTouchCount && !ai) Tap();  // one tap however many fingers land
    prevTouchCount = n;
    // Without touches, the mouse button (and Space/Up through the input layer) taps.
    if (n == 0 && !ai && Input::WormTapDown()) Tap();

    if (coolDownTimer > 0) coolDownTimer -= engine::Time::deltaTime();
    if (coolDownTimer <= 0 && taps >= 1) {
        OnPointerDown();
        --taps;
    }
}

void Worm::Tap() {
    if (log) engine::Log::Info("Tap");
    // With the default cap of 1, several taps during one cool-down leave a single move waiting.
    taps = std::min(taps + 1, maxRememberTaps);
}

void Worm::OnPointerDown() {
    // Chosen before the flip, so isBent still holds the old pose here.
    SFXPlayer::Instance()->Play(isBent ? sfxDown : sfxUp, false, false, volume);
    isBent = !isBent;
    ApplyAppearance();

    engine::Transform& t = transform();
    const float s = Settings::stepSize;
    t.Translate({s, 0, 0});
    const float x = t.position().x;
    // Nearest grid index. With s = 0.5 and x = 3.2, x / s + 0.5 is 6.9 and c is 6, so a bent worm
    // snaps to 3.0. A straight worm needs an odd index; 3.2 lies right of 3.0, so it takes 7 and
    // lands on 3.5.
    int c = static_cast<int>(x / s + 0.5f);
    // Something else (a conveyor) may have moved the worm off its pose's parity.
    if ((isBent && c % 2 == 1) || (!isBent && c % 2 == 0)) c = x - s * c > 0 ? c + 1 : c - 1;
    t.Translate({-(x - s * static_cast<float>(c)), 0, 0});

    coolDownTimer = Settings::coolDown;
}

void Worm::ApplyAppearance() {
    engine::SpriteRenderer* r = Renderer();
    if (r) r->SetSprite(isBent ? bent : unbent);
    SetActive(bentCollider, isBent);
    SetActive(unbentCollider, !isBent);
    SetActive(bentShield, isBent && withShield);
    SetActive(unbentShield, !isBent && withShield);
}

void Worm::Shield(bool on) {
    withShield = on;
    ApplyAppearance();
}

void Worm::Applyskin(const Shop::Skin* skin) {
    if (!skin) return;
    // Copied so that Die can later give the debris this skin's half sprite.
    currentSkin = *skin;
    unbent = skin->unbent;
    bent = skin->bent;
    ApplyAppearance();
}

void Worm::Blink(float seconds) { StartCoroutine(Blinking(seconds)); }

// Runs once per frame, swapping alpha each time more than kBlinkPeriod has built up. The end
// restores full alpha whichever phase was showing, and immortal falls back to immortalForGood_.
engine::Routine Worm::Blinking(float t) {
    immortal = true;
    float blinkTimer = 0;
    bool visible = true;
    engine::Color color = Renderer() ? Renderer()->color : engine::Color{};
    while (t > 0) {
        const float dt = engine::Time::deltaTime();
        t -= dt;
        blinkTimer += dt;
        if (blinkTimer > kBlinkPeriod) {
            visible = !visible;
            color.a = visible ? 1.0f : kHiddenAlpha;
            if (Renderer()) Renderer()->color = color;
            blinkTimer = 0;
        }
        co_await engine::NextFrame();
    }
    color.a = 1;
    if (Renderer()) Renderer()->color = color;
    immortal = immortalForGood_;
}

void Worm::MakeImmortal() {
    immortal = true;
    immortalForGood_ = true;
}

void Worm::Die() {
    if (immortal) return;
    if (withShield) {
        // Cleared before the blink starts, so a hit after the blink is fatal.
        withShield = false;
        SetActive(unbentShield, false);
        SetActive(bentShield, false);
        Blink(kShieldBlink);
        return;
    }
    if (brokenWormPrefab) {
        engine::GameObject* debris = engine::Instantiate(*brokenWormPrefab);
        debris->transform().SetPosition(transform().position());
        debris->SetActive(true);
        if (currentSkin)
            for (engine::SpriteRenderer* r : debris->GetComponentsInChildren<engine::SpriteRenderer>(true))
                r->SetSprite(currentSkin->half);
    }
    // Deactivated before ondeath is raised, so a handler that shows the worm again, as
    // MultiplayerLevel::OnWormDeath does, is not undone.
    gameObject()->SetActive(false);
    ondeath.Invoke();
    SFXPlayer::Instance()->Play(SFXLibrary::instance ? SFXLibrary::instance->wormDeath : nullptr, false, false, 1);
}
