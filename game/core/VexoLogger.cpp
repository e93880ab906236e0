/*
 * Routes static log calls through the one logger component that registered itself in Awake,
 * writing to the engine log first and then appending to the label if one is set.
 */
#include "game/core/VexoLogger.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace VexoUtils {

void VexoLogger::Awake() {
    if (instance && instance.get() != this) {
        // The first logger keeps the role; a later one takes its whole scene object with it.
        engine::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
}

void VexoLogger::Write(engine::Log::Level level, const std::string& prefix, const std::string& text) {
    VexoLogger* self = instance.get();
    if (!self || self->disable) return;
    // The engine log has its own level, so the marker prefix goes only to the label, where the
    // lines would otherwise look alike.
    engine::Log::Write(level, text);
    if (engine::ui::Text* label = self->console.get()) label->SetText(label->text() + prefix + text + "\n");
}

void VexoLogger::Log(const std::string& text) { Write(engine::Log::Level::Info, "", text); }
void VexoLogger::LogWarning(const std::string& text) { Write(engine::Log::Level::Warning, "!!!!!", text); }
void VexoLogger::LogError(const std::string& text) { Write(engine::Log::Level::Error, "?????", text); }

void VexoLogger::Clear() {
    if (VexoLogger* self = instance.get())
        if (engine::ui::Text* label = self->console.get()) label->SetText("");
}

}  // namespace VexoUtils
