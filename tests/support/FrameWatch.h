#pragma once
// Times the frames of a run for the network fault tests' freeze check: a frame that waited on the
// network would show here. The bound is far above any real frame, so this is no speed test.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace testnet {

inline constexpr std::chrono::milliseconds kFreezeBound{250};

class FrameWatch {
public:
    // Runs `frame` until `done` holds, timing each; false when `limit` of real time passed first.
    bool Until(const std::function<void()>& frame, const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Time(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Time(const std::function<void()>& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        longest_ = std::max(longest_, std::chrono::steady_clock::now() - start);
        ++frames_;
    }
    std::chrono::milliseconds longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest_); }
    int frames() const { return frames_; }

private:
    std::chrono::steady_clock::duration longest_{};
    int frames_ = 0;
};

}  // namespace testnet
