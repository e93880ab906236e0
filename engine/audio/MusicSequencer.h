#pragma once
// Renders a music loop from its note tracks into one clip that repeats seamlessly: release
// tails that run past the end are wrapped round to the start. The clip is deferred: its
// length is known at once, its samples are made when first needed.
#include <map>
#include <string>

#include "engine/audio/SynthPresets.h"

namespace engine {

class MusicSequencer {
public:
    // `instruments` must hold every track's instrument (SynthPresets::LoadFolder checks that);
    // the clip keeps its own copy of what it needs.
    static AudioClipPtr Render(const std::string& name, const MusicSpec& music, const std::map<std::string, SynthParams>& instruments);
};

}  // namespace engine
