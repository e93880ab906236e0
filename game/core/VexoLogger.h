#pragma once
// A switchable developer log placed in a scene by designers: lines go to the engine log and to an
// optional on-screen text label. Without a placed logger, or with `disable` set, it stays silent.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace VexoUtils {

class VexoLogger : public engine::Component {
public:
    static inline engine::Ref<VexoLogger> instance;

    engine::Ref<engine::ui::Text> console;  // designer-set
    bool disable = false;

    static void Log(const std::string& text);
    static void LogWarning(const std::string& text);
    static void LogError(const std::string& text);
    static void Clear();

    void Awake() override;

private:
    static void Write(engine::Log::Level level, const std::string& prefix, const std::string& text);
};

}  // namespace VexoUtils
