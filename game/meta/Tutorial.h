#pragma once
// The tutorial's steps, called by its designer zones, buttons and the worm's death: past the axe
// (first step), the camera shows the shooting mole, time freezes until the tap that bends the worm,
// then a crawl to the congratulation. A death reloads the scene; once the first step is passed in
// this application run, the reload starts at the mole.
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/level/WormCamera.h"
#include "game/obstacles/Obstacle.h"
#include "game/play/Worm.h"

class Tutorial : public engine::Component {
public:
    static constexpr float kSecondStepX = 5.5f;  // where the worm starts once the first step is passed
    static constexpr float kPanSeconds = 2;
    static constexpr float kMoleLook = 0.5f;
    static constexpr float kIdleSeconds = 2.5f;
    static constexpr float kRestartDelay = 3;
    static constexpr float kCrawlDelay = 1;

    // Designer-set.
    engine::Ref<WormCamera> cam;
    engine::Ref<Worm> worm;
    engine::Ref<Obstacle> axe;
    engine::Ref<engine::Armature> mole;  // 0 idle, 1 shoot, 2 hide
    engine::Ref<engine::GameObject> bulletPrefab;
    engine::Ref<engine::GameObject> stones;
    engine::Ref<engine::GameObject> cameraTargetPoint;
    engine::Ref<engine::GameObject> lblTapToGo, lblBend, lblCrawl;
    std::vector<engine::Ref<engine::GameObject>> triggers;
    engine::Ref<engine::GameObject> congrats;
    engine::AudioClipPtr congratsSFX, music;

    static inline bool firstStepPassed = false;  // this application run only; never stored

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    void StartTutorial();
    void Begin();
    void Play();
    void Shoot();
    void Hide();
    void Pause();
    void AllowWormToCrawl();
    void Finish();
    void OnWormDeath();
    void Restart();
    void LetsWorm();

    bool paused() const { return paused_; }

    static constexpr float delay = 0.4f;  // from the shoot animation's start to the shot

private:
    engine::Routine ShowMole();
    void Listen();
    void OnStart(const engine::AnimationEvent& e);
    void OnComplete(const engine::AnimationEvent& e);

    engine::Vector3 cameraStoredPos_;
    engine::Armature::ListenerId onStart_ = 0, onComplete_ = 0;
    bool hide_ = false;
    bool paused_ = false;
};
