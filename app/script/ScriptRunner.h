#pragma once
// Runs a parsed script against the running game, driven by the app's frame loop: the app calls
// BeforeFrame before every frame (the first included) and stops when it returns Done or Failed.
// Steps run in order; each runs at once unless it needs frames to pass (wait, frames, until-*,
// tap, key, drag), and then the next call goes on with it. Clicks and typing go through the UI's
// hit testing and input field as the player's would, between frames.
//
// Nothing here owns the engine or the loop. Output is deterministic for a headless run: it names
// steps, objects and values, never times measured.
#include <string>

#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {
class Renderer;
}

namespace inchworm {

class ScriptRunner {
public:
    enum class Status { Running, Done, Failed };

    explicit ScriptRunner(Script script);

    Status BeforeFrame(engine::Engine& engine);
    // The loop ended for another reason (the game quit, a frame limit) with steps left.
    void Stop(const std::string& reason);

    Status status() const { return status_; }
    // "script: ok", or "script: failed at line L: <step>: <reason>"; empty while running.
    const std::string& report() const { return report_; }
    int exitCode() const { return status_ == Status::Done ? 0 : 1; }

    static constexpr int kDragMoveFrames = 10;

    // A headless run draws nothing on its own: its screenshot steps render through this one.
    bool TakesScreenshots() const;
    engine::Renderer* offscreenRenderer = nullptr;

private:
    // Runs or continues the current step; true when it is finished.
    bool Run(const Script::Step& step, engine::Engine& engine);
    bool Click(const Script::Step& step, engine::Engine& engine);
    bool Drag(const Script::Step& step, engine::Engine& engine, bool first);
    bool Key(const Script::Step& step, engine::Engine& engine, bool first);
    bool Type(const Script::Step& step);
    bool Until(const Script::Step& step, engine::Engine& engine);
    bool ExpectPref(const Script::Step& step);
    bool SetPref(const Script::Step& step);
    bool Screenshot(const Script::Step& step, engine::Engine& engine);
    // From the step's first call, true once `frames` more frames have run.
    bool Frames(bool first, long frames);

    Script script_;
    size_t next_ = 0;
    Status status_ = Status::Running;
    std::string report_;

    // Unscaled seconds of the frames run since the first call, and the frame last seen.
    double elapsed_ = 0;
    int lastFrame_ = -1;
    bool frameJustRan_ = false;

    // The current step's progress.
    bool begun_ = false;
    double deadline_ = 0;
    long framesLeft_ = 0;
    int phase_ = 0;
    engine::Vector2 dragStart_;
    bool clockRuns_ = false;  // the wall clock moves with the unscaled frame time
};

}  // namespace inchworm
