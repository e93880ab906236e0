/*
 * Fills in the window's texts, shows it, and on an answer calls onAction before hiding it. Buttons
 * and labels that are not bound are skipped.
 */
#include "game/core/AlertWindow.h"

#include "engine/core/GameObject.h"

namespace VexoTools::Common {
namespace {

void ShowButton(engine::ui::Button* button, engine::ui::Text* label, const std::string& text) {
    if (!button) return;
    if (text.empty()) {
        // The hidden button keeps its old label; a later Show with text activates it again.
        button->gameObject()->SetActive(false);
        return;
    }
    button->gameObject()->SetActive(true);
    if (label) label->SetText(text);
}

}  // namespace

void AlertWindow::Show(const std::string& text, const std::string& refuse, const std::string& accept, engine::Color colour) {
    ShowButton(btnRefuse.get(), lblRefuse.get(), refuse);
    ShowButton(btnAccept.get(), lblAccept.get(), accept);
    // Activated after the buttons are set up; the colour applies to the message only, not to the
    // button labels.
    gameObject()->SetActive(true);
    if (engine::ui::Text* l = lblText.get()) {
        l->color = colour;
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
