#pragma once
// Base of the ad providers in the facade's list. A show request takes an optional callback with one
// bool: true when an interstitial or skippable video closed or a rewarded video earned its reward,
// false when a rewarded video was closed early; no callback at all when nothing was shown.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AdsSettings;

class AdsProvider : public engine::Component {
public:
    enum class AdType { banner = 0, interstitial = 1, skipablevideo = 2, unskipablevideo = 3 };
    static const char* TypeName(AdType type);
    using OnFinish = std::function<void(bool)>;

    std::string provider;             // name in log lines
    std::function<void()> update;     // per-frame work, driven by the facade
    float chance = 100;               // percent chance of the first selection pass
    bool onOdd = true, onEven = true; // takes part in the first pass at an odd / even show count

    virtual void Init();
    virtual void ShowAd(AdType type, OnFinish onFinish);
    virtual void HideAd(AdType type);
    virtual bool IsAdReady(AdType type);
    virtual bool IsBannerShowing();
    virtual void HideBanner();

    void SetSettings(AdsSettings* settings);
    bool isInited() const { return inited; }

protected:
    bool inited = false;
    engine::Ref<AdsSettings> adsSettings;
};
