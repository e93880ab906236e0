#pragma once
// The sound-effects button of the settings menu.
#include "game/audio/PlayerSwitch.h"
#include "game/audio/SFXPlayer.h"

class SwitchSFX : public PlayerSwitch<SFXPlayer> {};
