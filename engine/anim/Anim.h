#pragma once
// The animation module: armatures (keyframed animations on an object's descendants, with "start"
// and "loopComplete" events), animators (states with timed callbacks), and their files.
//
//   AnimationLibrary::LoadArmature / LoadAnimator   parse and validate a file, shared per path
//   Armature   Play(name | index, playTimes), GotoAndStopByProgress, Stop, playTime, events
//   Animator   Play(state), Callback(name), stateTime
//   SpriteNameTarget   what a sprite track sets a sprite name on
//   AnimationSystem    the engine's animation phase (installed by the first armature or animator)
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/AnimationSet.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/anim/SpriteNameTarget.h"
