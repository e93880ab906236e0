/*
 * Downloads the settings text, keeps a copy on disk and passes it to ApplySettings.
 * LoadRemoteSettings starts the download, which ends in either DownloadFinished or DownloadError;
 * both clear DownloadProgress.
 */
#include "game/ads/AdsSettings.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdsSettingsText.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/GameSettings.h"

using ads_text::IntOrZero;
using ads_text::Lookup;

std::filesystem::path AdsSettings::SettingsFilePath() {
    return engine::Platform::DataFolder() / kFilesFolder / kFileName;
}

void AdsSettings::LoadRemoteSettings() {
    // The facade waits for `ready`: it must not start its providers on the designer values while
    // the answer is on its way.
    ready = false;
    // The answer can arrive after this component is destroyed, so the callbacks test the Ref
    // first.
    engine::Ref<AdsSettings> self(this);
    const engine::HttpOptions options = GameSettings::RequestOptions(GameSettings::requestTimeout, kMaxTextBytes);
    DownloadProgress = VexoDownloader::Instance()->Download(
        DownloadUrl(), [self](const engine::HttpRequest& r) { if (self) self->DownloadFinished(r); },
        [self](const engine::HttpRequest& r) { if (self) self->DownloadError(r); }, options);
}

void AdsSettings::DownloadFinished(const engine::HttpRequest& result) {
    DownloadProgress = nullptr;
    const std::filesystem::path path = SettingsFilePath();
    std::error_code ec;
    // The old file has to be read before the write below replaces it: its IMAGEVER goes to
    // imageVer, which keeps its value if the key is missing.
    if (std::filesystem::exists(path, ec)) {
        std::string old;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            old.resize(kMaxTextBytes);
            // Cuts the buffer to the bytes read, so a 500-byte file gives 500 characters.
            old.resize(std::fread(old.data(), 1, old.size(), f));
            std::fclose(f);
        }
        bool found = false;
        const std::string v = Lookup(ParseMeta(old), "IMAGEVER", found);
        if (found) imageVer = IntOrZero(v);
    }
    try {
        std::filesystem::create_directories(path.parent_path());
        engine::AtomicFile::Write(path, result.text());  // the old file is replaced in one step
    } catch (const std::exception& e) {
        // A failed write is only logged; the downloaded text is still applied for this run.
        engine::Log::Error(std::string("AdsSettings: ") + e.what());
    }
    ApplySettings(result.text());
}

void AdsSettings::DownloadError(const engine::HttpRequest&) {
    DownloadProgress = nullptr;
    LoadLocalSettings();
}

void AdsSettings::LoadLocalSettings() { ApplySettings(""); }
