// replay-search --level N --seed S --out FILE [--assets DIR] [--work DIR] [--max-plays N]
// Searches a winning tap schedule for level N (seed S) and saves it as a replay file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/level/LevelFile.h"
#include "game/scenes/GameScene.h"
#include "tools/replay-search/LevelRun.h"
#include "tools/replay-search/TapSearch.h"

namespace {

// Returns the exit code for a bad command line, 2, so that callers can write `return Usage()`.
// Failures later in main give 1.
int Usage() {
    std::fprintf(stderr, "usage: replay-search --level N --seed S --out FILE [--assets DIR] [--work DIR] [--max-plays N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int level = -1, seed = 0;
    bool haveSeed = false;
    std::string out, assets = "assets", work = "build/replay-search";
    replaysearch::SearchLimits limits;
    // Options are read as pairs, so a last key without a value is not looked at here.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--level") level = std::atoi(value.c_str());
        else if (key == "--seed") seed = std::atoi(value.c_str()), haveSeed = true;
        else if (key == "--out") out = value;
        else if (key == "--assets") assets = value;
        else if (key == "--work") work = value;
        else if (key == "--max-plays") limits.maxPlays = std::atoi(value.c_str());
        else return Usage();
    }
    // The program name plus whole pairs makes `argc` odd; an even count means a key lacks its
    // value. The seed needs its own flag since no number is set aside to mean "not given".
    if (level < 0 || !haveSeed || out.empty() || argc % 2 == 0) return Usage();

    const auto file = std::filesystem::path(assets) / "levels" / GameScene::LevelFileName(level);
    auto loaded = LevelFile::Load(file);
    if (auto* error = std::get_if<LevelFileError>(&loaded)) {
        std::fprintf(stderr, "%s\n", error->message.c_str());
        return 1;
    }
    float finishX = 0;
    for (const auto& cell : std::get<LevelData>(loaded).cells)
        if (cell.type == TileEditor::TileType::Finish) finishX = cell.coord.x + 0.5f;
    // One tap moves the worm 0.25, the same step as `kStep` in TapSearch.cpp, so change both
    // together. A finish 50 units from the start gives 200 taps plus 40 spare.
    const int taps = static_cast<int>((finishX - GameScene::kWormStartX) / 0.25f) + 40;

    // Each level has its own work folder, as plays overwrite the files there.
    replaysearch::LevelRun run(assets, std::filesystem::path(work) / ("level" + std::to_string(level)), level, seed);
    // The callback holds `run` by reference, so `run` must outlive the search.
    replaysearch::TapSearch search([&](const std::vector<int>& frames) { return run.Play(frames); }, taps,
                                   GameScene::kWormStartX, limits);
    auto won = search.Run();
    if (!won) {
        std::printf("no winning run found in %d plays\n", search.plays());
        return 1;
    }
    // Trim plays further runs to drop the spare taps, so this takes time after the win is found.
    const auto trimmed = search.Trim(*won);
    std::string error;
    // The same MakeReplay built the recordings that were played, so the saved file holds the
    // schedule just as it won.
    if (!run.MakeReplay(trimmed.tapFrames).Save(out, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s after %d plays, %zu taps: %s\n", trimmed.result.line.c_str(), search.plays(), trimmed.tapFrames.size(), out.c_str());
    return 0;
}
