/*
 * Registers as the network's presenter and turns its calls into changes on the panel, label and
 * strip. Closing runs the other way: dummyAd raises onClose, and OnAdClosed tells the network to
 * end the full-screen ad.
 */
#include "game/ads/AdsOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void AdsOverlay::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    if (auto* network = engine::ads::AdNetwork::Current()) network->SetPresenter(this);
}

void AdsOverlay::Start() {
    if (dummyAd) dummyAd->onClose.AddListener(this, &AdsOverlay::OnAdClosed);
}

void AdsOverlay::OnDestroy() {
    if (auto* network = engine::ads::AdNetwork::Current()) network->SetPresenter(nullptr);
}

void AdsOverlay::ShowFullScreen(engine::ads::AdKind kind, float countdown) {
    if (lblKind) lblKind->SetText(kind == engine::ads::AdKind::Rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT");
    if (dummyAd) dummyAd->Show(countdown);
}

void AdsOverlay::OnAdClosed(bool) {
    if (auto* network = engine::ads::AdNetwork::Current()) network->CloseFullScreen();
}

void AdsOverlay::ShowBanner(bool top, bool fullWidth) {
    if (!banner) return;
    // Equal y anchors and pivot pin the strip to one edge; without fullWidth it spans 0.25 to
    // 0.75, the middle half.
    banner->SetAnchorMin({fullWidth ? 0.0f : 0.25f, top ? 1.0f : 0.0f});
    banner->SetAnchorMax({fullWidth ? 1.0f : 0.75f, top ? 1.0f : 0.0f});
    banner->SetPivot({0.5f, top ? 1.0f : 0.0f});
    banner->gameObject()->SetActive(true);
}

void AdsOverlay::HideBanner() {
    if (banner) banner->gameObject()->SetActive(false);
}
