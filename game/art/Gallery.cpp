// Writes the game atlas pages as PNG files into a folder, for looking at the art:
//   game_art_gallery <folder>
#include <cstdio>
#include <filesystem>

#include "engine/atlas/AtlasCache.h"
#include "engine/atlas/PngFile.h"
#include "game/art/GameArt.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    engine::AtlasBuilder builder;
    game::art::GameArt::Paint(builder);
    const engine::Atlas atlas = builder.Build();
    // The cache writes exactly the PNG pages we want to see.
    if (!engine::AtlasCache(folder).Save(atlas, game::art::GameArt::kVersion)) {
        std::fprintf(stderr, "could not write to %s\n", folder.c_str());
        return 1;
    }
    // Previews on a flat backdrop, since transparent pixels are hard to judge.
    for (size_t i = 0; i < atlas.Pages().size(); ++i) {
        engine::AtlasPage preview = atlas.Pages()[i];
        for (size_t p = 0; p < preview.rgba.size(); p += 4) {
            const unsigned a = preview.rgba[p + 3];
            const unsigned back[3] = {150, 170, 190};
            for (int k = 0; k < 3; ++k)
                preview.rgba[p + k] = static_cast<uint8_t>((preview.rgba[p + k] * a + back[k] * (255 - a)) / 255);
            preview.rgba[p + 3] = 255;
        }
        engine::png::Write(folder / ("preview-" + std::to_string(i) + ".png"), preview);
    }
    std::printf("%zu sprites on %zu pages in %s\n", atlas.Regions().size(), atlas.Pages().size(), folder.c_str());
    return 0;
}
