/*
 * Activates the app with the social library, at once if it already runs and otherwise from the
 * callback of its start. The library's reports of hiding and showing the game stop and restart the
 * time scale.
 */
#include "game/ads/FBInit.h"

#include "engine/analytics/SocialService.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"

void FBInit::Awake() {
    if (engine::SocialService::IsInitialized()) {
        engine::SocialService::ActivateApp();
        return;
    }
    // The library outlives this component: its callbacks check that it still exists.
    engine::Ref<FBInit> self(this);
    engine::SocialService::Init([self] { if (self) self->InitCallback(); },
                                [self](bool shown) { if (self) self->OnHideUnity(shown); });
}

void FBInit::InitCallback() {
    // The callback carries no result, so the library's state is asked again.
    if (engine::SocialService::IsInitialized()) engine::SocialService::ActivateApp();
    else engine::Log::Warning(kInitFailedLog);
}

void FBInit::OnHideUnity(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1 : 0); }
