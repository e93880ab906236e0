/*
 * Starts an endless ray routine and a flight sound when the projectile starts. The routine
 * alternates a wait of rayOffTime with a flash that picks a random hit sound and steps through the
 * ray pictures.
 */
#include "game/obstacles/Plasma.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"

void Plasma::Start() {
    StartCoroutine(Ray());
    if (SFXLibrary* library = SFXLibrary::instance)
        if (library->plasmaFlySFX) SFXPlayer::Instance()->Play(library->plasmaFlySFX, false, true, 0.3f);
}

engine::Routine Plasma::Ray() {
    co_await engine::Seconds{rayOffTime};
    for (;;) {
        float t = 0;
        size_t k = 0;
        engine::SpriteRenderer* r = ray.get();
        if (r) r->gameObject()->SetActive(true);
        if (SFXLibrary* library = SFXLibrary::instance) {
            const std::vector<engine::AudioClipPtr>& hits = library->plasmaHitSFX;
            if (!hits.empty()) {
                const int pick = engine::Random::Range(0, static_cast<int>(hits.size()));
                if (hits[static_cast<size_t>(pick)]) SFXPlayer::Instance()->Play(hits[static_cast<size_t>(pick)], false, false, 1);
            }
        }
        // With 0.2 s on and 0.05 s per picture there are four steps; three sprites show as 0, 1,
        // 2, 0.
        while (t < rayOnTime) {
            // The reference is read again after each wait, because the renderer may have been
            // destroyed meanwhile.
            if ((r = ray.get()) && !sprites.empty()) r->SetSprite(sprites[k]);
            co_await engine::Seconds{rayFrameTime};
            t += rayFrameTime;
            if (!sprites.empty()) k = (k + 1) % sprites.size();
        }
        if ((r = ray.get())) r->gameObject()->SetActive(false);
        co_await engine::Seconds{rayOffTime};
    }
}
