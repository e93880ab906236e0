#pragma once
// The intro cutscene: the camera pans for `time` - `delay` seconds while the music plays; when the
// music reaches `time` the mole acts, then the teapot, then the view fades to black and the
// tutorial (or, once it is passed, the level map) follows. Skip fades at once.
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

class Intro : public engine::Component {
public:
    static constexpr float kFadeRate = 0.5f;  // alpha per second

    // Designer-set.
    engine::Ref<engine::GameObject> cam;
    engine::Vector3 endPos;
    engine::Ref<engine::Armature> teapot, mole;
    engine::Ref<engine::ui::Image> black;
    engine::AudioClipPtr music;

    void Start() override;
    void Skip();

    bool blacking() const { return blacking_; }
    // Seconds from a music position to the moment the mole acts; never negative.
    static float MusicWait(float musicPosition);

    static constexpr float time = 6.85f;  // music position at which the pan ends and the mole acts
    static constexpr float delay = 1;

private:
    engine::Routine Job();
    engine::Routine FadeToBlack();
    float MusicPosition() const;

    engine::Ref<engine::AudioSource> audio_;
    engine::Vector3 vel_;
    bool blacking_ = false;
};
