/*
 * Runs downloads by address, with retries, and reports through callbacks and a progress function.
 * Download only queues a request under the lock; Update starts the queued ones, and
 * DownloadCoroutine performs them and calls the matching callback. An address is refused while it
 * waits in the queue or stands in downloadingFiles. One instance is kept across scene loads.
 */
#include "game/ads/VexoDownloader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/HttpWait.h"
#include "game/core/VexoLogger.h"

using VexoUtils::VexoLogger;

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

void VexoDownloader::DownloadParams::Record(float p) {
    currentProgress = p;
    // progress is the last logged tenth: at 0.2, a p of 0.25 logs nothing, while 0.34 logs 34% and
    // sets it to 0.3. A fall below it, as when a retry starts over, is logged too.
    if (p < progress || p >= progress + 0.1f) {
        VexoLogger::Log("[Downloader " + std::to_string(number) + "] download progress " + Number(p * 100) + "%");
        // The small addition keeps a product just under 3 from being floored to 2.
        progress = std::floor(p * 10 + 1e-4f) / 10;
    }
}

VexoDownloader* VexoDownloader::Instance() {
    if (instance) return instance.get();
    // Finds a downloader in the scene that has not registered itself in Awake yet, before a new
    // one is created.
    if (auto* found = engine::FindObjectOfType<VexoDownloader>()) return found;
    return engine::GameObject::Create("Downloader")->AddComponent<VexoDownloader>();
}

void VexoDownloader::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(this);
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void VexoDownloader::OnDestroy() {
    // A duplicate removed by Awake must not clear the registration and queue of the one in use.
    if (instance.get() != this) return;
    instance = {};
    // Downloads queued for this engine must not start in the next one (tests run several).
    std::lock_guard lock(queueMutex);
    queue.clear();
}

bool VexoDownloader::FileIsDownloading(const std::string& url) const {
    return std::find(downloadingFiles.begin(), downloadingFiles.end(), url) != downloadingFiles.end();
}

std::function<float()> VexoDownloader::Download(const std::string& url, Callback onDownloadFinished,
                                                 Callback onDownloadError, engine::HttpOptions options) {
    // The empty function tells the caller that the address is already under way; the callbacks
    // passed here are not kept.
    if (FileIsDownloading(url)) return {};
    std::lock_guard lock(queueMutex);
    // Queued but not yet started counts as being downloaded too.
    if (std::any_of(queue.begin(), queue.end(), [&](const auto& p) { return p->url == url; })) return {};
    auto params = std::make_shared<DownloadParams>();
    params->url = url;
    params->onDownloadFinished = std::move(onDownloadFinished);
    params->onDownloadError = std::move(onDownloadError);
    params->options = options;
    queue.push_back(params);
    // Sharing params keeps the progress readable after the download has ended.
    return [params] { return params->Progress(); };
}

void VexoDownloader::Update() {
    // Nearly every frame finds nothing queued: look first, as even an empty deque allocates.
    std::unique_lock lock(queueMutex);
    if (queue.empty()) return;
    std::deque<std::shared_ptr<DownloadParams>> taken;
    // The queue is taken whole and the lock released, so a Download call made while these start
    // goes into the fresh queue for a later Update.
    taken.swap(queue);
    lock.unlock();
    for (auto& params : taken) {
        params->number = ++started;
        downloadingFiles.push_back(params->url);
        StartCoroutine(DownloadCoroutine(params));
    }
}

engine::Routine VexoDownloader::DownloadCoroutine(std::shared_ptr<DownloadParams> params) {
    VexoLogger::Log("[Downloader.DownloadCoroutine] Download file : " + Trim(params->url));
    std::shared_ptr<engine::HttpRequest> request;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        request = engine::Http::Get(params->url, params->options);
        while (!request->isDone()) {
            const float p = request->progress();
            // Rises of up to 0.01 are passed over, but a fall is recorded at once, so a retry
            // shows its restart.
            if (p > params->Progress() + 0.01f || p < params->Progress()) params->Record(p);
            co_await engine::NextFrame{};
        }
        // The last attempt leaves before the delay, with its error still in request for the report
        // below.
        if (request->error().empty() || attempt == kAttempts) break;
        VexoLogger::Log("[Downloader.DownloadCoroutine] " + std::to_string(attempt) + " error: " + request->error());
        co_await engine::RealSeconds{kRetryDelay};
    }
    if (request->error().empty()) {
        params->Record(1);
        VexoLogger::Log("[Downloader.DownloadCoroutine] Download finished " + params->url);
        if (params->onDownloadFinished) params->onDownloadFinished(*request);
    } else {
        VexoLogger::Log("[Downloader.DownloadCoroutine] Last error: " + request->error());
        if (params->onDownloadError) params->onDownloadError(*request);
    }
    // Up to here the same address is refused, even when asked for from within the callbacks.
    std::erase(downloadingFiles, params->url);
}
