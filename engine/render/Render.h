#pragma once
// Drawing the world. Screen points are pixels from the lower-left corner (y up); world units y up.
//   Window          SDL video, the window (resizable, F11 fullscreen, high-DPI) and its renderer:
//                   accelerated, else software, else software on a memory surface; onEvent gets
//                   every polled event with mouse positions and sizes in drawing pixels
//   Renderer        the Draw phase: camera background, visible sprites in order, layers (the UI),
//                   present; SaveScreenshot(path) writes the current state as PNG
//   Screen          drawing size in pixels (1920 x 1080 until a window opens; headless keeps it)
//   Camera          orthographic: orthographicSize (half the view height, world units),
//                   backgroundColor, ScreenToWorldPoint / WorldToScreenPoint, Camera::main()
//   SpriteRenderer  sprite (handle or name), color, flipX/flipY, sorting layer and order;
//                   sprite keyframes of the animation module through SetSpriteName
//   Sprite          texture rectangle, pivot (pixels from the lower-left), pixels per unit
//   SpriteSource    named sprites; AtlasSprites::Load fills it from the atlas module
//   SortingLayer    named layers by value ("Default" 0)
//   SpriteGrid      culling: bounds filed in 8-unit cells, refreshed only after a move; a
//                   turning sprite by what every angle covers, measured only when it may be seen
#include "engine/render/AtlasSprites.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteGrid.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"
