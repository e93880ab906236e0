/*
 * Writes lines to the engine log and to a tagged label, through one instance that is found in the
 * scene or created on demand.
 */
#include "game/core/Logger.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace VexoUtils {

Logger* Logger::Instance() {
    if (!instance) {
        Logger* found = engine::FindObjectOfType<Logger>();
        if (!found) found = engine::GameObject::Create("Logger")->AddComponent<Logger>();
        instance = found;
        found->FindConsole();
    }
    return instance.get();
}

void Logger::FindConsole() {
    engine::GameObject* go = engine::GameObject::FindWithTag("Console");
    console = go ? go->GetComponent<engine::ui::Text>() : nullptr;
}

void Logger::Log(const std::string& text) {
    // Looks again on each line while no label is known, so one that appears later receives the
    // lines from then on.
    if (!console) FindConsole();
    if (engine::ui::Text* label = console.get()) label->SetText(label->text() + text + "\n");
    engine::Log::Info(text);
}

void Logger::Clear() {
    if (engine::ui::Text* label = console.get()) label->SetText("");
}

}  // namespace VexoUtils
