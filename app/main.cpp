// inchworm: the game. Command-line flags only; everything else is in App.
#include <CLI/CLI.hpp>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/script/Iso8601.h"

int main(int argc, char** argv) {
    // Blocks from 128 KiB up (atlas pages, painting canvases, music, the driver's textures) go
    // straight to the system and back when freed. Left to itself glibc raises that threshold after
    // the first large free, and large blocks that come and go on worker threads then stay in their
    // arenas: 40 MB more at the peak of a start that paints the art, 5 MB more once music plays.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    inchworm::AppOptions o;
    CLI::App cli{"Inchworm: crawl to the flag, one tap at a time."};
    cli.add_flag("--headless", o.headless, "Run without a window or sound device");
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress, settings and caches");
    cli.add_option("--assets", o.assetsDir, "Folder of the game's designer data")->capture_default_str();
    cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cli.add_option("--frame-time", o.frameTime, "Headless frame length in seconds")->check(CLI::Range(0.0001f, 1.0f))->capture_default_str();
    cli.add_flag("--frame-stats", o.frameStats,
                 "At the end, print the median, 95th percentile and longest of the frames' work (update, draw, present; the first frame left out)");
    cli.add_option("--scene", o.scene, "Start in this scene instead of the boot scene");
    std::vector<std::string> settings;
    cli.add_option("--setting", settings, "Override a settings-file entry for this run (KEY=VALUE)");
    cli.add_option("--script", o.script, "Run the steps of this script file; exit 0 when it passes, 1 when a step fails");
    cli.add_option("--screenshot", o.screenshot, "Save the last frame as this PNG (with --frames; offscreen when headless)");
    cli.add_option("--dump-level", o.dumpLevel, "Build this level file headless, print its objects as JSON lines, exit");
    cli.add_option("--level", o.level, "Play this level index (zero-based)")->check(CLI::NonNegativeNumber);
    cli.add_option("--level-file", o.levelFile, "Play this level file instead of one of the level list (with --replay or --bot)");
    cli.add_option("--edit", o.editFile, "Open this level file in the level editor (--scene LevelEditor); Save writes it");
    cli.add_option("--replay", o.replay, "Play this recorded attempt headless and print its result");
    cli.add_option("--record", o.record,
                   "Save your first attempt at a level to this file (with --replay: the attempt played back, with its poses)");
    cli.add_flag("--ghost", o.ghost, "Show the level's best run as a ghost in a headless run, a replay or a check");
    cli.add_option("--ads-seed", o.adsSeed, "Seed of the simulated ad network's own random generator");
    cli.add_option("--render-audio", o.renderAudio,
                   "Write an effect or music clip (NAME), or what a headless run of a scene plays (mix:SCENE), as a WAV file, and exit");
    cli.add_option("--out", o.audioOut, "The WAV file --render-audio writes");
    cli.add_option("--seconds", o.seconds, "Length of a --render-audio mix:SCENE")->check(CLI::Range(0.1f, 600.0f))->capture_default_str();
    cli.add_flag("--bot", o.bot,
                 "Check a level: the bot plays --level N (or --level-file FILE) headless and prints its result; exit 0 only when it reaches the flag");
    cli.add_flag("--race", o.race,
                 "Start in a race; with --bot a bot steers your worm headless and prints \"result: won|lost time=T deaths=D\"");
    cli.add_option("--soak", o.soak,
                   "Test only: play the scenes in a loop with this seed (with --headless and --data-dir) until killed or --frames "
                   "ends, for the store kill soak; keeps a coin ledger in the store");
    auto* seed = cli.add_option("--seed", o.seed, "Seed of the shared random generator for --bot (default 1); the race track with --race");
    auto* stupidity = cli.add_option("--bot-stupidity", o.botStupidity,
                                     "The --bot run's error level at the start, fading to 0 at the finish (0 = full skill, 1 = misses most taps)")
                          ->check(CLI::Range(0.0f, 1.0f))
                          ->capture_default_str();
    std::string clock;
    cli.add_option("--clock", clock, "Set the wall clock at start (ISO-8601, e.g. 2024-05-01T12:00:00Z)");
    CLI11_PARSE(cli, argc, argv);
    if (o.renderAudio.empty() != o.audioOut.empty()) {
        std::fprintf(stderr, "--render-audio and --out go together\n");
        return 2;
    }
    if (seed->count() > 0 && !o.bot) {
        std::fprintf(stderr, "--seed is for --bot runs (a replay carries its own seed)\n");
        return 2;
    }
    if (stupidity->count() > 0 && !o.bot) {
        std::fprintf(stderr, "--bot-stupidity is for --bot runs\n");
        return 2;
    }
    if (!clock.empty()) {
        o.clock = inchworm::ParseIso8601(clock);
        if (!o.clock) {
            std::fprintf(stderr, "--clock expects an ISO-8601 time such as 2024-05-01T12:00:00Z, got \"%s\"\n", clock.c_str());
            return 2;
        }
    }
    for (const auto& s : settings) {
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "--setting expects KEY=VALUE, got \"%s\"\n", s.c_str());
            return 2;
        }
        o.settings.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
#if !defined(__SANITIZE_ADDRESS__)
    o.processEndsAfterRun = true;
#endif
    const int code = inchworm::RunApp(o);
#if !defined(__SANITIZE_ADDRESS__)
    // Everything the run keeps is written and closed inside RunApp. What normal exit would add is
    // the libraries' own teardown, mostly the GL driver's compiler: some 50 ms of a quit for
    // nothing. Sanitizer builds exit normally, for the leak check.
    std::fflush(nullptr);
    std::_Exit(code);
#endif
    return code;
}
