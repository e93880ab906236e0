#include "game/core/Logger.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/TextLabel.h"

namespace VexoUtils {

using VexoTools::Common::AsLabel;

Logger* Logger::Instance() {
    if (!instance) {
        Logger* found = engine::FindObjectOfType<Logger>();
        if (!found) found = engine::GameObject::Create("Logger")->AddComponent<Logger>();
        instance = found;
        found->FindConsole();
    }
    return instance.get();
}

void Logger::FindConsole() { console = VexoTools::Common::LabelOf(engine::GameObject::FindWithTag("Console")); }

void Logger::Log(const std::string& text) {
    if (!AsLabel(console)) FindConsole();
    if (auto* label = AsLabel(console)) label->SetText(label->GetText() + text + "\n");
    engine::Log::Info(text);
}

void Logger::Clear() {
    if (auto* label = AsLabel(console)) label->SetText("");
}

}  // namespace VexoUtils
