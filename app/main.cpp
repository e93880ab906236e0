// inchworm: the game. Command-line flags only; everything else is in App.
#include <CLI/CLI.hpp>

#include "app/App.h"

int main(int argc, char** argv) {
    inchworm::AppOptions o;
    CLI::App cli{"Inchworm: crawl to the flag, one tap at a time."};
    cli.add_flag("--headless", o.headless, "Run without a window or sound device");
    cli.add_option("--data-dir", o.dataDir, "Folder for saved progress, settings and caches");
    cli.add_option("--assets", o.assetsDir, "Folder of the game's designer data")->capture_default_str();
    cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cli.add_option("--frame-time", o.frameTime, "Headless frame length in seconds")->check(CLI::Range(0.0001f, 1.0f))->capture_default_str();
    cli.add_option("--scene", o.scene, "Start in this scene instead of the boot scene");
    CLI11_PARSE(cli, argc, argv);
    return inchworm::RunApp(o);
}
