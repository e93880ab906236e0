/*
 * Keeps shared clips by name and fills the map from a folder of presets. While loading, worker
 * threads write finished effects into separate slots, and only the calling thread touches the map.
 * The map's own reference counts as one, so a use count of 1 tells ReleaseUnused that nobody else
 * holds the clip.
 */
#include "engine/audio/AudioClipLibrary.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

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
    // Effects are independent: a few workers synthesising them side by side keep start-up short.
    // Music loops are deferred clips, rendered only when a mixer that sounds them plays them.
    std::vector<std::function<AudioClipPtr()>> jobs;
    // The jobs refer into `presets`, which must outlive the threads; they are joined before it
    // goes.
    for (const auto& [name, p] : presets.effects) jobs.push_back([&name, &p] { return Synth::MakeClip(name, p, Synth::Seed(name)); });
    for (const auto& [name, m] : presets.music) Add(MusicSequencer::Render(name, m, presets.instruments));
    std::vector<AudioClipPtr> clips(jobs.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic counter hands each index to one thread, so the slots need no lock.
        for (size_t k; (k = next++) < jobs.size();) clips[k] = jobs[k]();
    };
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> threads;
    // Starts at 1 because this thread works too: 8 workers and 20 jobs make 7 new threads. An
    // unknown core count of 0 is clamped to 1.
    for (size_t w = 1; w < std::min(workers, jobs.size()); ++w) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    for (auto& c : clips) Add(std::move(c));
}

void AudioClipLibrary::Add(AudioClipPtr clip) {
    if (clip) clips_[clip->name()] = std::move(clip);
}

AudioClipPtr AudioClipLibrary::Find(const std::string& name) const {
    const auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

int AudioClipLibrary::ReleaseUnused() {
    int released = 0;
    for (auto& [name, clip] : clips_)
        if (clip.use_count() == 1 && clip->ReleaseSamples()) ++released;
    return released;
}

std::vector<std::string> AudioClipLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, c] : clips_) out.push_back(name);
    return out;
}

}  // namespace engine
