/*
 * Holds a clip's samples and, for a deferred clip, makes them on demand. Render runs under
 * pendingMutex_, either in the thread that calls data() or in a worker started by Prepare. It
 * fills data_ before setting ready_ with release order, so a reader that sees ready_ true also
 * sees the samples. ReleaseSamples turns the clip back to unrendered.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), data_(std::move(samples)) {
    assert((channels_ == 1 || channels_ == 2) && "AudioClip: channels must be 1 or 2");
    assert(sampleRate_ >= 8000 && sampleRate_ <= 192000 && "AudioClip: sample rate outside 8000..192000 Hz");
    // Where asserts are compiled out, bad values fall back to usable ones, which keeps the
    // divisions by channels and rate valid.
    if (channels_ != 1 && channels_ != 2) channels_ = 1;
    if (sampleRate_ < 8000 || sampleRate_ > 192000) sampleRate_ = 44100;
    // Seven stereo samples become six, which is three frames.
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));  // whole frames only
    frames_ = static_cast<int64_t>(data_.size()) / channels_;
}

AudioClipPtr AudioClip::FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples) {
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}

AudioClipPtr AudioClip::FromInt16(std::string name, int channels, int sampleRate, std::span<const int16_t> samples) {
    std::vector<float> f(samples.size());
    // -32768 maps to exactly -1, and 32767 to just under 1.
    for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
    return FromFloat(std::move(name), channels, sampleRate, std::move(f));
}

AudioClipPtr AudioClip::Deferred(std::string name, int channels, int sampleRate, int64_t frames, Renderer render) {
    auto* clip = new AudioClip(std::move(name), channels, sampleRate, {});
    clip->frames_ = std::max<int64_t>(frames, 0);
    clip->render_ = std::move(render);
    // With no renderer or no frames there is nothing to wait for: the clip is ready at once, as
    // silence of the stated length.
    clip->ready_ = !clip->render_ || clip->frames_ == 0;
    if (clip->ready_) clip->data_.assign(static_cast<size_t>(clip->frames_ * clip->channels_), 0.0f);
    return std::shared_ptr<const AudioClip>(clip);
}

// A worker still rendering holds this clip's address: it must end before the clip does.
AudioClip::~AudioClip() {
    std::future<void> job;
    {
        std::lock_guard lock(pendingMutex_);
        job = std::move(job_);
    }
    // Waits outside the lock, because the worker needs pendingMutex_ to finish.
    if (job.valid()) job.wait();
}

void AudioClip::Render() const {
    // Someone else may have rendered first: a second data() caller can take the lock ahead of the
    // worker, which then finds the work done.
    if (ready_.load(std::memory_order_relaxed)) return;
    std::vector<float> samples = render_();
    samples.resize(static_cast<size_t>(frames_ * channels_), 0.0f);
    data_ = std::move(samples);  // render_ is kept: released samples are made again
    ready_.store(true, std::memory_order_release);
}

bool AudioClip::ReleaseSamples() const {
    std::lock_guard lock(pendingMutex_);
    if (!render_ || frames_ == 0 || !ready()) return false;
    // Ready under the lock: a worker that rendered has left its critical section, so waiting for
    // it cannot deadlock.
    if (job_.valid()) {
        job_.wait();
        job_ = {};
    }
    ready_.store(false, std::memory_order_release);
    // Swapping with an empty vector frees the memory; clear() would keep the capacity.
    std::vector<float>().swap(data_);
    return true;
}

std::span<const float> AudioClip::data() const {
    if (!ready()) {
        std::unique_lock lock(pendingMutex_);
        if (job_.valid()) {
            std::future<void> job = std::move(job_);
            // Holding the lock while waiting would deadlock with the worker.
            lock.unlock();
            job.get();
        } else {
            Render();
        }
    }
    return data_;
}

void AudioClip::Prepare() const {
    if (ready()) return;
    std::lock_guard lock(pendingMutex_);
    // Checked again under the lock, since another thread may have rendered or started a job
    // meanwhile.
    if (ready() || job_.valid()) return;
    job_ = std::async(std::launch::async, [this] {
        std::lock_guard inner(pendingMutex_);
        Render();
    });
}

float AudioClip::length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }

}  // namespace engine
