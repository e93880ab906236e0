#pragma once
// The level scene's backdrop pieces that hang under the level camera: the sky picture and the
// cloud strips of each zone. The generator itself makes ground, grass, litter and backdrop copies
// as plain objects, so only these designer-placed pieces are templates.
//
//   "Level/Sky"              sky renderer with its fitter; the generator sets the level's sky sprite
//   "Level/Clouds_<zone>"    two drifting cloud groups of that zone (meadow, canyon, night); the
//                            generator shows them when the level asks for clouds
#include <string>

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class LevelTemplates {
public:
    static constexpr int kSkyOrder = -100;    // behind every backdrop layer
    static constexpr int kCloudsOrder = -50;  // in front of the sky, behind the backdrop
    static constexpr const char* kZones[] = {"meadow", "canyon", "night"};

    static void Register();
    // Copies the sky and the clouds of `zone` (0..2, others clamp) under the camera's object and
    // points them at the camera.
    static void Dress(engine::Camera& camera, int zone);
};
