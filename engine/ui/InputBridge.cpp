#include "engine/ui/InputBridge.h"

#include "engine/input/Input.h"

namespace engine::ui {

PointerState InputBridge::Pointer() {
    // The UI reads the pointer even while the game's input is held back (a full-screen ad's close
    // button must take its click); keys never press it.
    const Input::PointerReading p = Input::UiPointer();
    PointerState s;
    s.position = p.position;
    s.down = p.down;
    s.present = true;  // an ended touch is present for its release, then gone
    s.fromKey = Input::pressFromKey() && !p.mouseWentDown && !p.touch;
    return s;
}

void InputBridge::Feed(InputField& field) {
    if (!Input::inputString().empty()) field.AppendText(Input::inputString());
    const struct {
        const char* name;
        InputField::Key key;
    } keys[] = {{"backspace", InputField::Key::Backspace}, {"delete", InputField::Key::Delete},
                {"left", InputField::Key::Left},           {"right", InputField::Key::Right},
                {"home", InputField::Key::Home},           {"end", InputField::Key::End},
                {"return", InputField::Key::Submit},       {"keypad enter", InputField::Key::Submit}};
    for (const auto& k : keys)
        if (Input::GetKeyDown(k.name) && field.isFocused()) field.ProcessKey(k.key);
}

}  // namespace engine::ui
