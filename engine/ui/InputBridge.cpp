#include "engine/ui/InputBridge.h"

#include "engine/input/Input.h"

namespace engine::ui {

PointerState InputBridge::Pointer() {
    PointerState s;
    if (Input::touchCount() > 0) {
        const Touch& t = Input::GetTouch(0);
        s.position = t.position;
        s.down = t.phase != TouchPhase::Ended;
        s.present = true;  // an ended touch is present for its release, then gone
    } else {
        s.position = Input::mousePosition();
        s.down = Input::GetMouseButton(0);
        s.present = true;
    }
    s.fromKey = Input::pressFromKey() && !Input::GetMouseButtonDown(0) && Input::touchCount() == 0;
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
