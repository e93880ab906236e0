#pragma once
// Debug aid: logs a warning whenever its component is enabled or disabled (object activation too).
#include "engine/core/Component.h"

namespace VexoUtils {

class EnableTracker : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace VexoUtils
