// The level editor on a 10,000-column level (an obstacle every fifth column): loading it into the
// editor (file, undo state, map tiles), building its live preview, saving it, one edit, and a
// whole editor frame (its updates and the drawing work we submit) against a 100-column level. Goals: load, preview and save
// 100 ms or less each; a frame costs the same at both lengths, since only what is in view is drawn.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/atlas/AtlasBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/AtlasSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "game/art/GameArt.h"
#include "game/level/LevelFile.h"
#include "game/level/editor/LevelEditor.h"
#include "game/scenes/EditorSession.h"
#include "game/scenes/LevelEditorScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("inchworm-bench-editor-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// A level of `columns` columns of ground, with an obstacle every fifth column and the finish.
fs::path MakeLevelFile(int columns) {
    const fs::path file = Folder() / ("level" + std::to_string(columns) + ".json");
    if (fs::exists(file)) return file;
    LevelData level = EditorLevel::NewLevel();
    level.fieldSize.x = static_cast<float>(columns - EditorLevel::kExtraColumns);
    const char* kinds[] = {"Obstacles/Axe", "Obstacles/Spikes", "Obstacles/Crane", "Obstacles/Conveyor"};
    const TileEditor::TileType types[] = {TileEditor::TileType::Axe, TileEditor::TileType::Spikes, TileEditor::TileType::Crane,
                                          TileEditor::TileType::Conveyor};
    for (int c = 5, i = 0; c < columns - EditorLevel::kExtraColumns; c += 5, ++i) {
        ObstacleParams cell;
        cell.type = types[i % 4];
        cell.prefab = kinds[i % 4];
        cell.coord = {static_cast<float>(c), EditorLevel::kGroundRow};
        level.cells.push_back(cell);
    }
    ObstacleParams finish;
    finish.type = TileEditor::TileType::Finish;
    finish.coord = {level.fieldSize.x, EditorLevel::kGroundRow};
    level.cells.push_back(finish);
    if (auto error = LevelFile::Save(level, file)) std::abort();
    return file;
}

// The program's pieces that the editor needs: pictures, templates, a window drawing offscreen.
struct Program {
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::Input> input;
    engine::ui::EventSystem* events = nullptr;

    Program() {
        engine::Log::SetStderr(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        static bool painted = false;
        if (!painted) {
            engine::AtlasBuilder builder;
            game::art::GameArt::Paint(builder);
            engine::AtlasSprites::Load(builder.Build());
            painted = true;
        }
        engine::WindowOptions w;
        w.width = engine::Screen::width();
        w.height = engine::Screen::height();
        w.hidden = true;
        w.offscreen = true;
        window = engine::Window::Open(w);
        input = std::make_unique<engine::Input>(engine);
        events = static_cast<engine::ui::EventSystem*>(engine.AddOwnedSystem(std::make_unique<engine::ui::EventSystem>()));
        if (window) {
            renderer = std::make_unique<engine::Renderer>(*window);
            renderer->AddLayer(events);
        }
        SetAssetsFolder(INCHWORM_SOURCE_DIR "/assets");
        RegisterScenes();
        EditorSession::Instance()->dataFolder = Folder();
    }
    LevelEditor* OpenEditor(const fs::path& file) {
        if (EditorSession::instance) EditorSession::instance->opened = false;
        LevelEditorScene::SetEditFile(file);
        engine::SceneManager::LoadScene("LevelEditor");
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
        return engine::FindObjectOfType<LevelEditor>();
    }
};

void BM_Load10000Columns(benchmark::State& state) {
    Program p;
    const fs::path file = MakeLevelFile(10000);
    LevelEditor* editor = p.OpenEditor(MakeLevelFile(100));
    auto preview = editor->preview;
    editor->preview = nullptr;  // the preview has its own figure
    for (auto _ : state) {
        state.PauseTiming();
        editor->Open(EditorLevel::NewLevel());
        state.ResumeTiming();
        editor->OpenFile(file);
    }
    state.counters["tiles"] = editor->TileCount();
    editor->preview = preview;
}

void BM_Preview10000Columns(benchmark::State& state) {
    Program p;
    LevelEditor* editor = p.OpenEditor(MakeLevelFile(10000));
    for (auto _ : state) {
        // A seed change is what rebuilds the preview.
        editor->doc.Change([](LevelData& l) { ++l.seed; });
        editor->Update();
    }
}

void BM_Save10000Columns(benchmark::State& state) {
    Program p;
    LevelEditor* editor = p.OpenEditor(MakeLevelFile(10000));
    editor->editFile = Folder() / "saved.json";
    for (auto _ : state) editor->Save();
    state.counters["bytes"] = static_cast<double>(fs::file_size(Folder() / "saved.json"));
}

void BM_PlaceOneCell10000Columns(benchmark::State& state) {
    Program p;
    LevelEditor* editor = p.OpenEditor(MakeLevelFile(10000));
    editor->Select(0);
    int column = 0;
    for (auto _ : state) editor->PlaceAt(1 + 5 * (column++ % 1000), EditorLevel::kGroundRow + 1);
}

void EditorFrame(benchmark::State& state, int columns) {
    Program p;
    if (!p.renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    p.OpenEditor(MakeLevelFile(columns));
    for (auto _ : state) {
        p.engine.Frame(1.0f / 60);
        p.renderer->Render();
        // The device's own drawing (a software rasteriser here) is the same at any length; it
        // runs outside the timing, and must run, or the queued work piles up.
        state.PauseTiming();
        Uint32 px;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(p.window->renderer(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        state.ResumeTiming();
    }
    state.counters["sprites_drawn"] = p.renderer->stats().spritesDrawn;
}

void BM_EditorFrame100Columns(benchmark::State& s) { EditorFrame(s, 100); }
void BM_EditorFrame10000Columns(benchmark::State& s) { EditorFrame(s, 10000); }

BENCHMARK(BM_Load10000Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview10000Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save10000Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceOneCell10000Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorFrame100Columns)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_EditorFrame10000Columns)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
