/*
 * Chooses which provider serves each ad and ties ads to scene loads. Start runs
 * InitializeCoroutine, which waits for the settings, passes them to the providers, initialises
 * these and sets ready. From then on Update drives the providers' per-frame work and shows a
 * wanted banner as soon as one is ready. The static calls go through Instance, and every show ends
 * up in Show, which picks the provider.
 */
#include "game/ads/AdsController.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdsSettings.h"
#include "game/core/Logger.h"

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Formats with %g, which drops trailing zeros: 0.25 gives "0.25" and 30 gives "30".
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

void AdsController::Log(const std::string& text) { VexoUtils::Logger::Instance()->Log(text); }

AdsController* AdsController::Instance() {
    if (instance) return instance.get();
    // instance is set in Awake, so the search covers a controller in the scene whose Awake has not
    // run yet, and avoids creating a second one.
    if (auto* found = engine::FindObjectOfType<AdsController>()) return found;
    return engine::GameObject::Create("AdsController")->AddComponent<AdsController>();
}

void AdsController::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    engine::SceneManager::sceneLoaded().AddListener(this, &AdsController::OnSceneLoaded);
}

void AdsController::OnDestroy() {
    // A duplicate removed by Awake also gets here; the test keeps it from clearing the reference
    // to the surviving controller.
    if (instance.get() == this) instance = {};
}

void AdsController::OnSceneLoaded(engine::Scene& scene) { OnLevelWasLoaded2(scene.buildIndex); }

void AdsController::Start() {
    engine::Platform::SetScreenSleep(false);
    if (!ready) StartCoroutine(InitializeCoroutine());
}

engine::Routine AdsController::InitializeCoroutine() {
    // Unscaled time keeps the limit at 30 real seconds even if the game is paused by its time
    // scale. Without a settings object there is no wait.
    const float started = engine::Time::unscaledTime();
    while (adsSettings && !adsSettings->ready && engine::Time::unscaledTime() - started < kSettingsWait)
        co_await engine::NextFrame{};
    // Every provider gets its settings before the first Init, because Init may read them.
    for (auto& p : providers)
        if (p) p->SetSettings(adsSettings.get());
    for (auto& p : providers)
        if (p) p->Init();
    // This runs while ready is still false: it settles whether the current scene wants a banner,
    // but a full-screen ad tried from here finds nothing ready.
    OnLevelWasLoaded2(engine::SceneManager::GetActiveScene().buildIndex);
    ready = true;
    Log("Ads controller initialized");
}

void AdsController::Update() {
    if (!ready) return;
    // The wish stays set until some provider has a banner, so this test repeats each frame;
    // clearing it first makes one wish lead to one Show.
    if (shouldShowBanner && AnyReady(AdType::banner)) {
        shouldShowBanner = false;
        Show(AdType::banner, {});
    }
    for (auto& p : providers)
        if (p && p->enabled() && p->update) p->update();
}

bool AdsController::AnyReady(AdType type) const {
    if (!ready) return false;
    for (const auto& p : providers)
        if (p && p->enabled() && p->IsAdReady(type)) return true;
    return false;
}

bool AdsController::IsAdReady(AdType type) { return Instance()->AnyReady(type); }

bool AdsController::IsReady() { return Instance()->ready; }

bool AdsController::IsBannerShowing() {
    for (const auto& p : Instance()->providers)
        if (p && p->IsBannerShowing()) return true;
    return false;
}

void AdsController::HideBanner() {
    AdsController* self = Instance();
    for (auto& p : self->providers)
        if (p) p->HideBanner();
    // The pending wish must go too, or the next Update with a ready banner would bring it back.
    self->shouldShowBanner = false;
}

void AdsController::ShowTopBanner() { Instance()->shouldShowBanner = true; }

void AdsController::ShowAd(AdType type, OnFinish onFinish) { Instance()->Show(type, std::move(onFinish)); }

// Picks in two passes over the list. The first takes the providers allowed at the parity of count
// and rolls against chance: at count 4, one with onEven and chance 30 is passed over on a roll of
// 45. The second ignores parity and chance, so that a ready ad is not wasted. The count rises only
// when a provider was picked, banners included.
void AdsController::Show(AdType type, OnFinish onFinish) {
    Log(std::string("Show ad ") + AdsProvider::TypeName(type) + " " + TrueFalse(ready));
    if (!ready) return;
    // The last word is True when the caller gave no callback.
    if (enableLogs) Log(std::string("ShowAd ") + AdsProvider::TypeName(type) + "  " + TrueFalse(!onFinish));
    AdsProvider* picked = nullptr;
    const bool even = count % 2 == 0;
    for (auto& p : providers) {
        if (!p || !p->enabled() || !(even ? p->onEven : p->onOdd)) continue;
        const float r = engine::Random::Range(0.0f, 100.0f);
        if (r < p->chance && p->IsAdReady(type)) {
            picked = p.get();
            break;
        }
    }
    if (!picked)
        for (auto& p : providers)
            if (p && p->enabled() && p->IsAdReady(type)) {
                picked = p.get();
                break;
            }
    if (!picked) {
        if (enableLogs) Log(std::string("Failed ") + TrueFalse(AnyReady(type)));
        return;
    }
    if (enableLogs) Log("Show " + picked->provider);
    picked->ShowAd(type, std::move(onFinish));
    ++count;
}

void AdsController::OnLevelWasLoaded2(int level) {
    if (!adsSettings) return;
    const bool banner = adsSettings->ShouldShowTopBanner(level);
    const bool interstitial = adsSettings->ShouldShowInterstitial(level);
    if (enableLogs) Log(std::string("Level was loaded ") + TrueFalse(banner) + " " + TrueFalse(interstitial));
    if (banner) shouldShowBanner = true;
    else HideBanner();
    if (interstitial) TryToShowLargeBanner();
}

void AdsController::TryToShowLargeBanner(bool) {
    AdsController* self = Instance();
    const float r = engine::Random::Range(0.0f, 1.0f);
    if (self->enableLogs) Log("Rnd " + Number(r));
    // Below 0.3 an interstitial is tried first, otherwise a skippable video, and each falls back
    // to the other: a roll of 0.5 with no video ready still shows a ready interstitial.
    if (r < 0.3f && IsAdReady(AdType::interstitial)) ShowAd(AdType::interstitial);
    else if (IsAdReady(AdType::skipablevideo)) ShowAd(AdType::skipablevideo);
    else if (IsAdReady(AdType::interstitial)) ShowAd(AdType::interstitial);
}

void AdsController::TryToShowVideoBanner() {
    if (!IsAdReady(AdType::unskipablevideo)) return;
    // The callback runs later, when the controller may be gone, hence the Ref. onVideoFinished is
    // read at that time, so a handler set during the video is still called.
    engine::Ref<AdsController> self(Instance());
    ShowAd(AdType::unskipablevideo, [self](bool result) {
        engine::Log::Info(std::string("VideoFinished ") + TrueFalse(result));
        if (result && self && self->onVideoFinished) self->onVideoFinished();
    });
}

void AdsController::TryToShowVideoBannerSkippable(bool) {
    if (IsAdReady(AdType::skipablevideo)) ShowAd(AdType::skipablevideo);
}
