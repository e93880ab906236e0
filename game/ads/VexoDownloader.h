#pragma once
// The download queue of the ads code (remote settings, promotion pictures), on the long-lived
// object "Downloader". Download() queues an address; the per-frame step starts every queued one.
// Each download makes up to 4 attempts, 1 s apart (real time), and calls back once: finished with
// the answer, or error after the last attempt. An address is downloaded at most once at a time.
// Every line goes through VexoLogger.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpOptions.h"
#include "engine/net/HttpRequest.h"

class VexoDownloader : public engine::Component {
public:
    static constexpr int kAttempts = 4;
    static constexpr float kRetryDelay = 1;  // seconds, real time

    using Callback = std::function<void(const engine::HttpRequest&)>;

    class DownloadParams {
    public:
        std::string url;
        Callback onDownloadFinished, onDownloadError;
        engine::HttpOptions options;
        int number = 0;  // names the download in progress lines

        float Progress() const { return currentProgress; }
        // Notes a progress value (0..1), logging it when it fell or rose by a tenth.
        void Record(float p);

    private:
        float currentProgress = 0;
        float progress = -0.1f;
    };

    static inline engine::Ref<VexoDownloader> instance;
    static VexoDownloader* Instance();

    // Returns the download's progress function, or none when the address is already queued or
    // being downloaded (nothing is started then).
    std::function<float()> Download(const std::string& url, Callback onDownloadFinished, Callback onDownloadError,
                                    engine::HttpOptions options = {});
    bool FileIsDownloading(const std::string& url) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    std::vector<std::string> downloadingFiles;

private:
    engine::Routine DownloadCoroutine(std::shared_ptr<DownloadParams> params);

    // Pending downloads; locked so that any thread may queue.
    static inline std::mutex queueMutex;
    static inline std::deque<std::shared_ptr<DownloadParams>> queue;
    int started = 0;
};
