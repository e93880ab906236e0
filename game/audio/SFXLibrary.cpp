/*
 * Fills the effect lists and single clips by name, and registers the first library to wake as the
 * shared instance.
 */
#include "game/audio/SFXLibrary.h"

#include <string>

#include "engine/core/Engine.h"

namespace {

// Tries stem_0 up to stem_(count-1) and skips names that are not found, so the list can be shorter
// than count: "tap" with 4 and no tap_2 gives three clips.
std::vector<engine::AudioClipPtr> Numbered(const engine::AudioClipLibrary& clips, const std::string& stem, int count) {
    std::vector<engine::AudioClipPtr> out;
    for (int i = 0; i < count; ++i)
        if (engine::AudioClipPtr c = clips.Find(stem + "_" + std::to_string(i))) out.push_back(std::move(c));
    return out;
}

// A missing name gives an empty list, not a list holding null, so an empty() test is enough.
std::vector<engine::AudioClipPtr> Listed(const engine::AudioClipLibrary& clips, const std::string& name) {
    engine::AudioClipPtr c = clips.Find(name);
    return c ? std::vector<engine::AudioClipPtr>{std::move(c)} : std::vector<engine::AudioClipPtr>{};
}

}  // namespace

void SFXLibrary::UseGameClips(const engine::AudioClipLibrary& clips) {
    axeSFX = Numbered(clips, "axe", 4);
    craneSFX = Listed(clips, "crane");
    spikesSFX = Listed(clips, "spikes");
    cargoSFX = Numbered(clips, "cargo", 6);
    noSFX = clips.Find("refusal");
    yesSFX = clips.Find("confirmation");
    questionSFX = clips.Find("question");
    buySFX = clips.Find("buy");
    tapSFX = Numbered(clips, "tap", 4);
    wormDeath = clips.Find("worm_death");
    flagUp = clips.Find("flag_up");
    win = clips.Find("win");
    movingStone = clips.Find("rolling_stone");
    openJar = clips.Find("jar");
    tankSFX = clips.Find("tank_engine");
    plasmaHitSFX = Numbered(clips, "plasma_hit", 2);
    plasmaFlySFX = clips.Find("plasma_fly");
}

void SFXLibrary::Awake() {
    if (instance && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
}

void SFXLibrary::OnDestroy() {
    // A rejected duplicate also gets here and must not unregister the live library.
    if (instance == this) instance = nullptr;
}
