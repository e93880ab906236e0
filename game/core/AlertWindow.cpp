#include "game/core/AlertWindow.h"

#include "game/core/TextLabel.h"

namespace VexoTools::Common {
namespace {

void ShowButton(const engine::Ref<engine::GameObject>& button, const engine::Ref<engine::Component>& label, const std::string& text) {
    if (!button) return;
    if (text.empty()) {
        button->SetActive(false);
        return;
    }
    button->SetActive(true);
    if (auto* l = AsLabel(label)) l->SetText(text);
}

}  // namespace

void AlertWindow::Show(const std::string& text, const std::string& refuse, const std::string& accept, engine::Color colour) {
    ShowButton(btnRefuse, lblRefuse, refuse);
    ShowButton(btnAccept, lblAccept, accept);
    gameObject()->SetActive(true);
    if (auto* l = AsLabel(lblText)) {
        l->SetColor(colour);
        l->SetText(text);
    }
}

void AlertWindow::Accept() { Answer(true); }
void AlertWindow::Reject() { Answer(false); }

void AlertWindow::Answer(bool accepted) {
    // Copied first: the callback may show the next alert and replace onAction.
    auto action = onAction;
    if (action) action(accepted);
    gameObject()->SetActive(false);
}

}  // namespace VexoTools::Common
