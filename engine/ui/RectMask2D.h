#pragma once
// Clips drawing and hit testing of everything below this object to its rectangle (scroll views).
#include "engine/core/Component.h"

namespace engine::ui {

class RectMask2D : public Component {};

}  // namespace engine::ui
