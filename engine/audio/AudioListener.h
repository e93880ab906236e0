#pragma once
// Process-wide output controls, kept across backend changes.
namespace engine {

class AudioListener {
public:
    static float volume();             // master volume 0..1, default 1
    static void SetVolume(float volume);
    static bool pause();               // paused output neither sounds nor advances
    static void SetPause(bool paused);
};

}  // namespace engine
