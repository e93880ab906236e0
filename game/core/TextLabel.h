#pragma once
// What the framework needs of a text widget (the developer consoles, the alert's labels): its text
// and colour. A component of the UI layer that shows text implements it; `LabelOf` finds it on a
// scene object.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace VexoTools::Common {

class TextLabel {
public:
    virtual ~TextLabel() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetColor(engine::Color color) = 0;
};

// The first component of `go` that is a text label, as a component reference; null when none.
inline engine::Component* LabelOf(engine::GameObject* go) {
    if (!go) return nullptr;
    for (auto& c : go->components())
        if (dynamic_cast<TextLabel*>(c.get())) return c.get();
    return nullptr;
}

inline TextLabel* AsLabel(const engine::Ref<engine::Component>& c) { return dynamic_cast<TextLabel*>(c.get()); }

}  // namespace VexoTools::Common
