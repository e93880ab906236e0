/*
 * Runs the tutorial as separate steps that outside calls trigger, joined by a few flags.
 * firstStepPassed is static, so it survives a scene reload and makes Start and StartTutorial skip
 * ahead. The mole runs itself through its animation events: a finished clip picks the next one,
 * and the start of clip 1 schedules a shot. Pause and Update form a pair, with paused_ holding the
 * game at time scale 0 until a tap. Shoot swaps the bullet template on each shot.
 */
#include "game/meta/Tutorial.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/MusicPlayer.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"
#include "game/obstacles/Bullet.h"

using V = MyPlayerPrefs::Variables;

void Tutorial::Start() {
    if (mole) mole->Play(0);
    MusicPlayer* player = MusicPlayer::Instance();
    // After a reload the same track may still be playing; it then goes on without a restart.
    if (!player->IsPlaying(music)) {
        player->StopAll();
        if (music) player->Play(music, true, true, 1);
    }
    if (firstStepPassed && worm) {
        engine::Vector3 p = worm->transform().position();
        p.x = kSecondStepX;
        worm->transform().SetPosition(p);
    }
}

void Tutorial::StartTutorial() {
    if (axe) axe->Activate();
    if (worm) worm->disableControl = false;
    // On a first run the designer zones drive the rest. After a reload they are switched off, so
    // the camera pan is not repeated, and the mole starts shooting at once.
    if (!firstStepPassed) return;
    if (lblTapToGo) lblTapToGo->SetActive(false);
    for (const engine::Ref<engine::GameObject>& t : triggers)
        if (t) t->SetActive(false);
    // Must come before the clip starts, or its start event, which schedules the shot, could be
    // missed.
    Listen();
    if (mole) mole->Play(1);
}

void Tutorial::Listen() {
    // A non-zero id means the listeners are already attached, so a second call adds no duplicates.
    if (!mole || onComplete_) return;
    onComplete_ = mole->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Tutorial::OnComplete);
    onStart_ = mole->AddEventListener(engine::AnimationEvent::kStart, this, &Tutorial::OnStart);
}

void Tutorial::Begin() {
    engine::Log::Info("Begin");
    firstStepPassed = true;
    StartCoroutine(ShowMole());
}

engine::Routine Tutorial::ShowMole() {
    if (!cam) co_return;
    engine::Transform& view = cam->transform();
    cameraStoredPos_ = view.position();
    // The camera component is disabled while this routine moves its transform, and enabled again
    // once the view is back.
    cam->SetEnabled(false);
    // Control is not given back when the pan ends; AllowWormToCrawl does that after the bend.
    if (worm) worm->disableControl = true;
    engine::Vector3 target = cameraTargetPoint ? cameraTargetPoint->transform().position() : cameraStoredPos_;
    // The pan keeps the camera's own depth.
    target.z = cameraStoredPos_.z;
    const engine::Vector3 velocity = (target - cameraStoredPos_) * (1 / kPanSeconds);
    // Unscaled time keeps the pan moving even if Pause sets the time scale to 0 meanwhile.
    for (float t = 0; t < kPanSeconds; t += engine::Time::unscaledDeltaTime()) {
        view.Translate(velocity * engine::Time::unscaledDeltaTime());
        co_await engine::NextFrame{};
    }
    Listen();
    Play();
    co_await engine::RealSeconds{kMoleLook};
    for (float t = 0; t < kPanSeconds; t += engine::Time::unscaledDeltaTime()) {
        view.Translate(velocity * -engine::Time::unscaledDeltaTime());
        co_await engine::NextFrame{};
    }
    // Removes the drift left by unequal frame steps on the way out and back.
    view.SetPosition(cameraStoredPos_);
    cam->SetEnabled(true);
}

void Tutorial::OnStart(const engine::AnimationEvent&) {
    if (mole && mole->lastAnimationIndex() == 1) Invoke(&Tutorial::Shoot, delay);
}

// The mole's cycle: idle (0), a pause of kIdleSeconds, shoot (1), idle again. A requested hide
// takes over at the end of the current clip, and the end of clip 2 destroys the mole.
void Tutorial::OnComplete(const engine::AnimationEvent&) {
    if (!mole) return;
    const int index = mole->lastAnimationIndex();
    if (index == 2) {
        mole->RemoveEventListener(onComplete_);
        mole->RemoveEventListener(onStart_);
        engine::Destroy(mole->gameObject());
    } else if (hide_) {
        mole->Play(2);
        if (stones) stones->SetActive(true);
    } else if (index == 1) {
        mole->Play(0);
    } else if (!IsInvoking(&Tutorial::Play)) {
        Invoke(&Tutorial::Play, kIdleSeconds);
    }
}

void Tutorial::Play() {
    engine::Log::Info("Shoot");
    if (mole) mole->Play(1);
}

void Tutorial::Shoot() {
    engine::Log::Info("Shoot " + std::to_string(engine::Time::realtimeSinceStartup()));
    if (!bulletPrefab) return;
    engine::Transform& t = bulletPrefab->transform();
    // The copy stays behind, inactive, as the template for the next shot. It takes the same name
    // and position, so later shots match the first.
    engine::GameObject* copy = engine::Instantiate(*bulletPrefab, t.parent());
    copy->name = bulletPrefab->name;
    copy->transform().SetPosition(t.position());
    copy->SetActive(false);
    // The template itself flies, so designer zones that name it see the first shot.
    bulletPrefab->SetActive(true);
    // Detached from its parent, then put back at the launch point, so the parent no longer moves
    // it.
    t.SetParent(nullptr);
    t.SetPosition(copy->transform().position());
    bulletPrefab = copy;
}

void Tutorial::Hide() {
    // A shot still scheduled would otherwise bring the mole back to clip 1.
    CancelInvoke(&Tutorial::Play);
    // An idle mole hides at once; any other clip plays to its end first, and OnComplete sees the
    // flag.
    if (mole && mole->lastAnimationIndex() == 0) mole->Play(2);
    else hide_ = true;
}

void Tutorial::Pause() {
    // A dead worm has no bend to make, and the restart runs on game time: never freeze for it.
    if (worm && !worm->gameObject()->activeInHierarchy()) return;
    if (lblBend) lblBend->SetActive(true);
    engine::Time::SetTimeScale(0);
    paused_ = true;
}

void Tutorial::Update() {
    const bool pressed = engine::Input::WormTapDown();
    if (paused_ && pressed) {
        if (lblBend) lblBend->SetActive(false);
        // The tap is passed to the worm directly, as its control is still disabled.
        if (worm) worm->OnPointerDown();
        paused_ = false;
        // Time has to run again for the delayed call below, which counts game time.
        engine::Time::SetTimeScale(1);
        Invoke(&Tutorial::AllowWormToCrawl, kCrawlDelay);
        // This tap is used up by the bend; a later one hides the crawl label.
        return;
    }
    if (pressed && lblCrawl && lblCrawl->activeSelf()) lblCrawl->SetActive(false);
}

void Tutorial::AllowWormToCrawl() {
    if (lblCrawl) lblCrawl->SetActive(true);
    if (worm) worm->disableControl = false;
}

void Tutorial::Finish() {
    if (congrats) congrats->SetActive(true);
    MusicPlayer::Instance()->StopAll();
    if (congratsSFX) SFXPlayer::Instance()->Play(congratsSFX, false, false, 1);
    if (worm) worm->disableControl = true;
    MyPlayerPrefs::SetValue(V::IsTutorialPassed, true);
}

void Tutorial::OnWormDeath() { Invoke(&Tutorial::Restart, kRestartDelay); }

// Reloads the active scene by name; firstStepPassed decides where the worm starts.
void Tutorial::Restart() { engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name); }

void Tutorial::LetsWorm() { VexoTools::Common::SceneLoader::Load("LevelSelect", false); }

void Tutorial::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    engine::GameObject* o = other->gameObject();
    // Logs worms and bullets that enter, including their child colliders; nothing else changes.
    if (o->GetComponentInParent<Worm>() || o->GetComponentInParent<Bullet>()) engine::Log::Info(o->name);
}

void Tutorial::OnDestroy() {
    // The time scale is global: no later scene may start frozen.
    engine::Time::SetTimeScale(1);
}
