#pragma once
// The screen-overlay UI (namespace engine::ui). Sizes and positions are reference units of a
// 1920 x 1080 canvas; screen points are pixels from the lower-left corner (y up).
//   EventSystem    the UI phase (press, release inside = click, enter/exit, drag start/drag/end,
//                  wheel) and the render layer; RaycastAt / ClickTargetAt / ClickAt(object) for
//                  scripted clicks; useInput reads the input module (keys never click)
//   Canvas         root of a UI tree; scale from the reference resolution (FitInside = min)
//   RectTransform  anchors, pivot, anchoredPosition, sizeDelta; GetScreenRect()
//   Image          sprite or colour; Filled: Horizontal, Vertical, Radial360 by fillAmount
//   Text           DejaVu Sans label: fontSize, fontStyle, alignment; picture cached
//   Button         onClick, interactable, pressed and disabled tints
//   InputField     characterLimit, onValidateInput (before the limit), onValueChanged, onEndEdit,
//                  caret, focus
//   Scrollbar      value 0..1, size, direction, drag; ScrollRect: content in a viewport, drag,
//                  wheel, scroll bars kept in step
//   RectMask2D     clips drawing and hit testing below it
//   Pointer handler interfaces (PointerHandlers.h) for widgets of the game's own
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
