#include "engine/audio/AudioClipLibrary.h"

#include "engine/audio/MusicSequencer.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthPresets.h"

namespace engine {

AudioClipLibrary& AudioClipLibrary::Main() {
    static AudioClipLibrary library;
    return library;
}

void AudioClipLibrary::LoadSynthFolder(const std::filesystem::path& folder) {
    const SynthPresets presets = SynthPresets::LoadFolder(folder);
    std::vector<AudioClipPtr> made;
    for (const auto& [name, p] : presets.effects) made.push_back(Synth::MakeClip(name, p, Synth::Seed(name)));
    for (const auto& [name, m] : presets.music) made.push_back(MusicSequencer::Render(name, m, presets.instruments));
    for (auto& c : made) Add(std::move(c));
}

void AudioClipLibrary::Add(AudioClipPtr clip) {
    if (clip) clips_[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClipLibrary::Find(const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : clips_) out.push_back(name);
    return out;
}

}  // namespace engine
