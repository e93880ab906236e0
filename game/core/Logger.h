#pragma once
// The on-screen developer console: every line goes to the engine log and, when the scene has a text
// label tagged "Console", is appended to it too.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace VexoUtils {

class Logger : public engine::Component {
public:
    static inline engine::Ref<Logger> instance;
    static Logger* Instance();

    engine::Ref<engine::ui::Text> console;  // the text label of the object tagged "Console"

    void Log(const std::string& text);
    void Clear();

private:
    void FindConsole();
};

}  // namespace VexoUtils
