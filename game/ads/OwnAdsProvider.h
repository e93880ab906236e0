#pragma once
// The own cross-promotion: one full-screen picture (landscape or portrait, by the screen), taken
// from the local cache <data>/Data/ or downloaded from the promotion service, which opens the game's
// store page when tapped. Only interstitials are served. While it shows, the active scene's root
// objects are switched off and the game's time, sound and banner are put back afterwards.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsProvider.h"

class OwnAdsProvider : public AdsProvider {
public:
    enum class Orientation { vertical = 0, horizontal = 1 };
    static constexpr size_t kMaxPictureBytes = size_t{4} << 20;

    // Designer data.
    engine::Ref<engine::GameObject> adCanvas;  // carries the promotion's ui::Canvas
    engine::Ref<engine::ui::Image> imgVertical, imgHorizontal;
    std::string verticalImageURL, horizontalImageURL;  // followed by packageId and "&market=android"
    std::string packageId;
    std::string gameUrl;  // the store page; "GAMEURL" replaces it

    void Init() override;
    void ShowAd(AdType type, OnFinish onFinish) override;
    bool IsAdReady(AdType type) override;

    void Close();     // the promotion's close button
    void GoToUrl();   // a tap on the picture
    void OpenURL();

    bool imageIsReady() const { return imageReady; }
    bool isShowing() const { return showing_; }
    static std::filesystem::path CachePath(Orientation orientation);

private:
    void LoadImage();
    void DownloadFinished(const engine::HttpRequest& result);
    void DownloadError(const engine::HttpRequest& result);
    // Decodes the picture into `img`; false (nothing changed) when it is no usable PNG.
    bool UsePicture(std::span<const uint8_t> bytes, std::string* error);

    engine::Ref<engine::ui::Image> img;
    Orientation orientation = Orientation::horizontal;
    std::string imageURL;
    bool updateImage = true;
    OnFinish onFinish;
    bool imageReady = false;
    bool shouldShowBanner = false;
    std::vector<engine::Ref<engine::GameObject>> objects;
    std::vector<bool> states;
    bool audoListenerPause = false;
    float timeScale = 1, volume = 1;
    bool showing_ = false;
};
