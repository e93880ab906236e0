#pragma once
// Clips by name. The game's clips are synthesised at start-up from the preset files in
// assets/sfx (LoadSynthFolder), so no recorded sound is shipped.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClipLibrary {
public:
    static AudioClipLibrary& Main();  // the process's library

    // Synthesises every effect and music loop of the folder's preset files and adds them,
    // replacing clips of the same names. Throws SynthPresetError, adding nothing, on a bad file.
    void LoadSynthFolder(const std::filesystem::path& folder);
    void Add(AudioClipPtr clip);
    AudioClipPtr Find(const std::string& name) const;  // null when absent
    std::vector<std::string> names() const;
    void Clear() { clips_.clear(); }
    // Gives back the samples of deferred clips (music loops) that only the library holds, as when
    // the scene that played them has gone; the next scene to sound one makes it again. Returns how
    // many were given back. Main thread, once the folder has loaded.
    int ReleaseUnused();

private:
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
};

}  // namespace engine
