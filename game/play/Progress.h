#pragma once
// The distance bar: a marker that slides along its parent rectangle from the left end (the worm at
// its starting point) to the right end (the worm at or past the flag).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

class Progress : public engine::Component {
public:
    // Designer-set.
    engine::Ref<engine::GameObject> worm;     // measured by its x
    engine::Ref<engine::GameObject> finish;   // the flag
    engine::Ref<engine::ui::RectTransform> slider;  // the marker, inside its parent rectangle
    bool autoinit = true;                     // measure when the component starts

    // State.
    float maxPos = 0;    // parent width minus slider width, reference units
    float dist = 0;      // finish x minus worm x when measured
    float progress = 0;  // the marker's present offset
    bool inited = false;

    void Init();
    void Start() override;
    void Update() override;
};
