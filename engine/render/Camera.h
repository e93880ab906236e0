#pragma once
// An orthographic camera looking down -z at the xy plane. Its position comes from its transform;
// the view is 2 * orthographicSize world units high and as wide as the screen's aspect allows.
// Screen points are pixels from the lower-left corner of the screen (y up).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;                     // half the view height, world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  // fills the screen before the world is drawn
    bool orthographic = true;

    // The camera the game draws with: the first enabled one tagged "MainCamera", else the first enabled.
    static Camera* main();
    static const std::vector<Camera*>& allCameras() { return enabled_; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;              // width / height of the screen
    Rect ViewRect() const;             // the world rectangle the camera sees
    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z of the result: the camera's z + screen.z
    Vector3 WorldToScreenPoint(Vector3 world) const;   // z of the result: world z - camera z

    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Camera*> enabled_;
};

}  // namespace engine
