#pragma once
// A message with up to two answer buttons; the answer goes to `onAction` (true: accept).
// Designers bind the buttons' clicks to Accept and Reject.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace VexoTools::Common {

class AlertWindow : public engine::Component {
public:
    engine::Ref<engine::ui::Text> lblText;
    engine::Ref<engine::ui::Button> btnAccept;
    engine::Ref<engine::ui::Button> btnRefuse;
    engine::Ref<engine::ui::Text> lblAccept;
    engine::Ref<engine::ui::Text> lblRefuse;
    std::function<void(bool)> onAction;

    // An empty button text hides that button.
    void Show(const std::string& text, const std::string& refuse, const std::string& accept, engine::Color colour);
    void Accept();
    void Reject();

private:
    void Answer(bool accepted);
};

}  // namespace VexoTools::Common
