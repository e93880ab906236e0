#pragma once
// The sound output of the process. Device: SDL opens the sound card and our mixer fills
// it from the audio thread. Headless: nothing is heard, and voices move along a play clock on the
// engine's unscaled time, so a clip stops playing exactly when its length has elapsed (also while
// the time scale is 0), as it would on a device. Capture: headless, but the voices are mixed along
// the same play clock into memory exactly as the device would hear them (for writing a run's
// sound to a file). Tests select Headless for repeatable runs. Using a source before Init selects
// Headless.
#include <cstdint>
#include <vector>

#include "engine/audio/Mixer.h"

namespace engine {

class Audio {
public:
    enum class Backend { Device, Headless, Capture };

    // Closes any previous backend (its voices end) and opens `wanted`; when no device opens the
    // headless backend takes over with one log line. Returns the backend in use.
    static Backend Init(Backend wanted);
    static void Shutdown();
    static Backend backend();
    static bool initialised();

    static constexpr int kDeviceRate = 44100;  // Hz, stereo float
    static constexpr double kMaxCaptureSeconds = 600;  // further play is not kept

    // Capture: the stereo frames mixed so far (interleaved at kDeviceRate), brought up to the play
    // clock; taking them empties the store.
    static std::vector<float> TakeCapture();

    // For audio sources: the current mixer, brought up to the play clock, and its epoch, which
    // changes with every Init so voices of an earlier backend are never reused.
    static Mixer& mixer();
    static uint64_t epoch();

private:
    static void SyncClock();
};

}  // namespace engine
