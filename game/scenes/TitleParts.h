#pragma once
// The backdrop and game name that the boot splash and the title share.
#include <string>

#include "engine/core/GameObject.h"

namespace game::scenes {

// A camera, a canvas with the meadow sky and hills, the worm and the name banner; returns the canvas.
engine::GameObject* TitleBackdrop(int sortingOrder);

}  // namespace game::scenes

#include "engine/anim/Armature.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game::scenes {

// The cutscenes' world: a camera dressed with the meadow sky, ground from x0 to x1 with its top
// at y = 2, and hills behind it.
engine::Camera* MeadowWorld(float x0, float x1);
// A mole in its mound at (x, 2): the armature (mole.json) is on the returned object's "Mole".
engine::Armature* MoleFigure(const std::string& name, float x);
// A full-screen black image (transparent at first) over everything, and a skip button on top.
engine::ui::Image* BlackOverlay(engine::GameObject* canvas);
engine::ui::Button* SkipButton(engine::GameObject* canvas);

}  // namespace game::scenes
