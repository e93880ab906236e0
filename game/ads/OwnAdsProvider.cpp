/*
 * Fetches one promotion picture, decodes it on a worker thread and shows it as an interstitial
 * over a switched-off scene. Init reads the settings and starts LoadImage, which takes the cached
 * file or turns to Download; both lead to DecodePicture, and UsePicture sets the imageReady that
 * ShowAd requires. ShowAd saves sound, time scale, banner and object states before changing them,
 * and Close restores them and then calls the finish callback.
 */
#include "game/ads/OwnAdsProvider.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "engine/render/PngImage.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/GameSettings.h"

#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <span>
#include <string_view>

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// What the decoding worker hands back: the picture or why there is none, and the bytes for the cache.
struct Decoded {
    std::optional<engine::PngImage> picture;
    std::string error;
    std::vector<uint8_t> bytes;
};

// Climbs to the topmost ancestor, since ShowAd compares scene roots; null stays null.
engine::GameObject* RootOf(engine::GameObject* o) {
    while (o && o->transform().parent()) o = o->transform().parent()->gameObject();
    return o;
}

}  // namespace

std::filesystem::path OwnAdsProvider::CachePath(Orientation o) {
    return engine::Platform::DataFolder() / "Data" / (o == Orientation::horizontal ? "horizontalImage.png" : "verticalImage.png");
}

void OwnAdsProvider::Init() {
    if (AdsSettings* s = adsSettings.get()) {
        // The present value serves as the default, so a missing setting leaves the designer's
        // choice in force.
        gameUrl = s->GetValue("GAMEURL", gameUrl);
        updateImage = s->GetValue("UPDATEIMAGE", updateImage);
        // The key starts with the object's name, so an object named "Promo" reads "PromoCHANCE"
        // and providers can be set apart.
        chance = s->GetValue(gameObject()->name + "CHANCE", chance);
    }
    if (adCanvas) adCanvas->SetActive(false);
    if (imgVertical) imgVertical->gameObject()->SetActive(false);
    if (imgHorizontal) imgHorizontal->gameObject()->SetActive(false);
    // Must be settled before LoadImage, as the picture's address and cache path follow from it. A
    // square screen counts as vertical.
    orientation = engine::Screen::width() > engine::Screen::height() ? Orientation::horizontal : Orientation::vertical;
    img = orientation == Orientation::horizontal ? imgHorizontal : imgVertical;
    LoadImage();
    inited = true;
}

void OwnAdsProvider::LoadImage() {
    engine::Log::Error(std::string("!!!!!!!!!!!![OwnAdsProvider.Initialize] update image ") + TrueFalse(updateImage));
    imageURL = orientation == Orientation::horizontal ? horizontalImageURL : verticalImageURL;
    const std::filesystem::path cached = CachePath(orientation);
    std::error_code ec;
    // With the error_code overload a failing check counts as no cached file instead of throwing.
    if (!updateImage && std::filesystem::exists(cached, ec)) {
        engine::Log::Error("!!!!!!!!!!!![OwnAdsProvider.Initialize] load local image");
        std::ifstream in(cached, std::ios::binary);
        std::vector<uint8_t> bytes;
        // One byte more than the limit is requested to tell a full-size file from a larger one:
        // 4194304 bytes pass, while a larger file fills 4194305 and is refused without being read
        // whole.
        bytes.resize(kMaxPictureBytes + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        if (bytes.size() <= kMaxPictureBytes) {
            // The empty address marks the bytes as coming from the cache.
            StartCoroutine(DecodePicture(std::move(bytes), ""));
            return;
        }
        engine::Log::Error("[OwnAdsProvider] cached picture " + cached.string() + " unusable: larger than " +
                           std::to_string(kMaxPictureBytes) + " bytes");
    }
    Download();
}

void OwnAdsProvider::Download() {
    // The request may outlast this provider, so the callbacks hold a Ref and do nothing once it is
    // gone.
    engine::Ref<OwnAdsProvider> self(this);
    const engine::HttpOptions options = GameSettings::RequestOptions(GameSettings::pictureTimeout, kMaxPictureBytes);
    VexoDownloader::Instance()->Download(
        imageURL + packageId + "&market=android", [self](const engine::HttpRequest& r) { if (self) self->DownloadFinished(r); },
        [self](const engine::HttpRequest& r) { if (self) self->DownloadError(r); }, options);
}

engine::Routine OwnAdsProvider::DecodePicture(std::vector<uint8_t> bytes, std::string url) {
    // A picture of 4096 x 4096 takes the better part of a second to decode: no frame waits on it.
    // Should the provider go meanwhile, the routine's end waits for the worker.
    std::future<Decoded> job = std::async(std::launch::async, [bytes = std::move(bytes)]() mutable {
        Decoded d;
        d.picture = engine::PngImage::Decode(bytes, &d.error);
        // Moved only after Decode has read them; they go back with the picture so that a download
        // is cached byte for byte.
        d.bytes = std::move(bytes);
        return d;
    });
    // A zero wait merely polls the worker, so the get below does not block.
    co_await engine::Until{[&job] { return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
    Decoded d = job.get();
    const bool fromCache = url.empty();
    if (!d.picture) {
        if (fromCache) {
            engine::Log::Error("[OwnAdsProvider] cached picture " + CachePath(orientation).string() + " unusable: " + d.error);
            // The download comes back with an address and fails through the other branch, so a bad
            // cached file does not cause a loop.
            Download();
        } else {
            // A body that is no usable picture is a failed download: nothing is cached.
            engine::Log::Info("[OwnAdsProvider.DownloadError]");
            engine::Log::Info("[DownloadError] " + url + " failed:" + d.error);
        }
        co_return;
    }
    UsePicture(std::move(*d.picture));
    // The picture is in use by now, so a failed write below costs the cached copy and not the ad.
    if (fromCache) co_return;
    const std::filesystem::path path = CachePath(orientation);
    try {
        std::filesystem::create_directories(path.parent_path());
        engine::Log::Info("Store to " + path.string());
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) engine::Log::Info("Delete file");  // replaced in one step below
        engine::Log::Info("Write file");
        engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size()));
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("Exception: ") + e.what());
    }
}

void OwnAdsProvider::UsePicture(engine::PngImage picture) {
    const int w = picture.width, h = picture.height;
    auto texture = engine::SpriteSource::Main().AddTexture(w, h, std::move(picture.rgba));
    engine::Sprite sprite;
    sprite.name = orientation == Orientation::horizontal ? "promo_horizontal" : "promo_vertical";
    sprite.texture = texture;
    sprite.rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    // The pivot is in pixels: a picture of 800 x 600 gets 400, 300, its centre.
    sprite.pivot = {w * 0.5f, h * 0.5f};
    if (img) img->SetSprite(engine::SpriteSource::Main().Add(std::move(sprite)));
    imageReady = true;
    if (adCanvas)
        if (auto* canvas = adCanvas->GetComponent<engine::ui::Canvas>()) {
            const bool wide = orientation == Orientation::horizontal;
            canvas->referenceResolution = wide ? engine::Vector2{1920, 1080} : engine::Vector2{1080, 1920};
            canvas->uiScaleMode = engine::ui::Canvas::ScaleMode::ScaleWithScreenSize;
            canvas->screenMatchMode = engine::ui::Canvas::ScreenMatchMode::MatchWidthOrHeight;
            const float pictureAspect = static_cast<float>(w) / static_cast<float>(h);
            const float screenAspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
            // 0 matches the width and 1 the height. On a 1920 x 1080 screen (1.78) a 2000 x 1000
            // picture (2.0) gets 0 and a 1600 x 1200 one (1.33) gets 1.
            canvas->matchWidthOrHeight = pictureAspect > screenAspect ? 0.0f : 1.0f;
        }
}

void OwnAdsProvider::DownloadFinished(const engine::HttpRequest& result) {
    engine::Log::Info("Image downloaded!!!!!!!!!!!");
    const std::span<const uint8_t> body = result.bytes();
    // The span only borrows the request's bytes, and the worker goes on after this callback
    // returns, hence the copy.
    StartCoroutine(DecodePicture(std::vector<uint8_t>(body.begin(), body.end()), result.url()));
}

void OwnAdsProvider::DownloadError(const engine::HttpRequest& result) {
    engine::Log::Info("[OwnAdsProvider.DownloadError]");
    engine::Log::Info("[DownloadError] " + result.url() + " failed:" + result.error());
}

bool OwnAdsProvider::IsAdReady(AdType type) {
    return type == AdType::interstitial && chance > 0 && imageReady && !showing_;
}

void OwnAdsProvider::ShowAd(AdType type, OnFinish finish) {
    if (!inited) Init();
    // A second call while showing would save the ad's own sound and time values as the game's.
    // Returning here does not call finish, so ask IsAdReady first.
    if (!(chance > 0 && type == AdType::interstitial && imageReady) || showing_) return;
    onFinish = std::move(finish);
    showing_ = true;
    volume = engine::AudioListener::volume();
    audoListenerPause = engine::AudioListener::pause();
    timeScale = engine::Time::timeScale();
    engine::AudioListener::SetVolume(1);
    engine::AudioListener::SetPause(false);
    engine::Time::SetTimeScale(1);
    engine::GameObject* own = RootOf(gameObject());
    engine::GameObject* downloader = VexoDownloader::instance ? RootOf(VexoDownloader::instance->gameObject()) : nullptr;
    objects.clear();
    states.clear();
    // Only the active scene's roots: the long-lived objects (players, the facade) run on.
    const std::vector<engine::GameObject*> roots = engine::SceneManager::GetActiveScene().rootObjects();
    for (engine::GameObject* root : roots) {
        // These two stay on: the first carries this provider, and the second runs the downloads in
        // its coroutines.
        if (root == own || root == downloader) continue;
        objects.emplace_back(root);
        // Kept in step with objects by index, so that Close leaves off a root that was already
        // off.
        states.push_back(root->activeSelf());
    }
    // A second pass, so that code run by one object's deactivation cannot change the state
    // recorded for another.
    for (auto& o : objects)
        if (o) o->SetActive(false);
    // Asked before the banner is hidden, since Close needs the earlier answer.
    shouldShowBanner = AdsController::IsBannerShowing();
    AdsController::HideBanner();
    if (adCanvas) adCanvas->SetActive(true);
    if (img) img->gameObject()->SetActive(true);
}

void OwnAdsProvider::Close() {
    // A repeated close must neither restore old values again nor call back twice.
    if (!showing_) return;
    showing_ = false;
    if (img) img->gameObject()->SetActive(false);
    if (adCanvas) adCanvas->SetActive(false);
    engine::AudioListener::SetVolume(volume);
    engine::AudioListener::SetPause(audoListenerPause);
    engine::Time::SetTimeScale(timeScale);
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]) objects[i]->SetActive(states[i]);
    objects.clear();
    states.clear();
    if (shouldShowBanner) AdsController::ShowTopBanner();
    // Taken out before the call, so a callback that shows another ad can set onFinish anew without
    // it being cleared here.
    OnFinish finish = std::move(onFinish);
    onFinish = nullptr;
    if (finish) finish(true);
}

void OwnAdsProvider::GoToUrl() {
    // The page opens a tenth of a second later, while Close puts the game back at once.
    Invoke(&OwnAdsProvider::OpenURL, 0.1f);
    Close();
}

void OwnAdsProvider::OpenURL() { engine::Platform::OpenURL(gameUrl); }
