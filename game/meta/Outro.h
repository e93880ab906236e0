#pragma once
// The ending: the camera and the worm travel right, the worm greets, the camera rises and widens,
// the worm and the duck play their scene, the left mole pops up, and "The End" fades in with the
// black before the title returns. Skip fades at once, except during the fade itself.
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Outro : public engine::Component {
public:
    static constexpr float kFadeRate = 0.5f;   // alpha per second
    static constexpr float kMoleWait = 2;      // from the mole's pop-up to the fade
    static constexpr float kHoldBlack = 2;     // black, before the title

    // Designer-set.
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Armature> worm, duck, leftMole;
    engine::Ref<engine::ui::Image> black;
    engine::Ref<engine::ui::Text> lblTheEnd;
    engine::Ref<engine::GameObject> btnSkip;
    engine::Vector3 camPos0, camPos1, camPos2, wormPos0, wormPos1;
    float time1 = 5;
    float time2 = 2;
    engine::AudioClipPtr music;

    void Start() override;
    void Skip();
    bool blacking() const { return blacking_; }

private:
    engine::Routine Unfade();
    engine::Routine Job();
    engine::Routine FadeToBlack();
    void OnWormLoop(const engine::AnimationEvent& e);
    void OnDuckLoop(const engine::AnimationEvent& e);

    engine::Armature::ListenerId wormListener_ = 0, duckListener_ = 0;
    bool wait_ = false;
    bool blacking_ = false;
};
