#pragma once
// The own cross-promotion: one full-screen picture (landscape or portrait, by the screen), taken
// from the local cache <data>/Data/ or downloaded from the promotion service, which opens the game's
// store page when tapped. Only interstitials are served. While it shows, the active scene's root
// objects are switched off and the game's time, sound and banner are put back afterwards.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpRequest.h"
#include "engine/render/PngImage.h"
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
    void Download();
    void DownloadFinished(const engine::HttpRequest& result);
    void DownloadError(const engine::HttpRequest& result);
    // Decodes `bytes` on a worker and uses the picture in a frame after: a cached picture that is
    // no usable PNG falls back to the download, a downloaded one is cached only when usable.
    // `url` is the download's address (empty for the cached file).
    engine::Routine DecodePicture(std::vector<uint8_t> bytes, std::string url);
    // Puts a decoded picture into `img` and fits the canvas to it (main thread: it makes a texture).
    void UsePicture(engine::PngImage picture);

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
