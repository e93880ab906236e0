/*
 * Supplies defaults that serve nothing: no ad is ready, hiding does nothing, and Init only marks
 * the provider initialised.
 */
#include "game/ads/AdsProvider.h"

#include "game/ads/AdsSettings.h"

const char* AdsProvider::TypeName(AdType type) {
    switch (type) {
        case AdType::banner: return "banner";
        case AdType::interstitial: return "interstitial";
        case AdType::skipablevideo: return "skipablevideo";
        case AdType::unskipablevideo: return "unskipablevideo";
    }
    return "?";
}

void AdsProvider::Init() { inited = true; }

// Initialises on first use, then returns without showing an ad or calling the callback.
void AdsProvider::ShowAd(AdType, OnFinish) {
    if (!inited) Init();
}

void AdsProvider::HideAd(AdType) {}
bool AdsProvider::IsAdReady(AdType) { return false; }
bool AdsProvider::IsBannerShowing() { return false; }
void AdsProvider::HideBanner() {}

void AdsProvider::SetSettings(AdsSettings* settings) { adsSettings = settings; }
