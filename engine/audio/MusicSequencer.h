#pragma once
// Renders a music loop from its note tracks into one clip that repeats seamlessly: release
// tails that run past the end are wrapped round to the start.
#include <map>
#include <string>

#include "engine/audio/SynthPresets.h"

namespace engine {

class MusicSequencer {
public:
    // `instruments` must hold every track's instrument (SynthPresets::LoadFolder checks that).
    static AudioClipPtr Render(const std::string& name, const MusicSpec& music, const std::map<std::string, SynthParams>& instruments);
};

}  // namespace engine
