#pragma once
// A message with up to two answer buttons; the answer goes to `onAction` (true: accept).
// Designers bind the buttons' clicks to Accept and Reject.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace VexoTools::Common {

class AlertWindow : public engine::Component {
public:
    engine::Ref<engine::Component> lblText;    // text labels (TextLabel)
    engine::Ref<engine::GameObject> btnAccept;
    engine::Ref<engine::GameObject> btnRefuse;
    engine::Ref<engine::Component> lblAccept;
    engine::Ref<engine::Component> lblRefuse;
    std::function<void(bool)> onAction;

    // An empty button text hides that button.
    void Show(const std::string& text, const std::string& refuse, const std::string& accept, engine::Color colour);
    void Accept();
    void Reject();

private:
    void Answer(bool accepted);
};

}  // namespace VexoTools::Common
