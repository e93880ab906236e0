/*
 * Opens DejaVu Sans through SDL_ttf on first request and caches it by weight and pixel size. Later
 * requests return the same pointer, which belongs to the cache, so callers must not close it.
 */
#include "engine/ui/Font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

std::string FindFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"}) {
        // With an error code the check returns false for a missing folder instead of throwing.
        std::error_code ec;
        const std::string path = std::string(dir) + file;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

// Closed at exit, so the leak checker and SDL_ttf see every font go.
struct OpenFonts {
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    ~OpenFonts() {
        for (auto& [key, f] : fonts) TTF_CloseFont(f);
        // SDL_ttf may only shut down after its fonts are closed.
        if (TTF_WasInit()) TTF_Quit();
    }
};

}  // namespace

TTF_Font* Font::Get(bool bold, int pixelSize) {
    static bool failed = false;
    static OpenFonts openFonts;
    auto& open = openFonts.fonts;
    // A failure is final: later calls return null at once, so the error is logged once rather than
    // every frame.
    if (failed) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("text: SDL_ttf: ") + TTF_GetError());
        failed = true;
        return nullptr;
    }
    // Clamped before the lookup, so sizes 0 and 1 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto it = open.find({bold, pixelSize});
    if (it != open.end()) return it->second;
    const std::string path = FindFont(bold);
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        Log::Error("text: cannot open DejaVu Sans (install fonts-dejavu-core)");
        failed = true;
        return nullptr;
    }
    open[{bold, pixelSize}] = f;
    return f;
}

}  // namespace engine::ui
