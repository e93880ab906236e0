#pragma once
// A listener function of the event manager: takes the event's data, returns nothing.
// Handlers compare by identity, so the same listener can be found again to detach it: copies of one
// handler are equal, and handlers bound to the same method of the same object are equal. A handler bound to an object is skipped once the object
// is gone.
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Ref.h"

namespace VexoTools::Common {

class EventHandler {
public:
    using Function = std::function<void(const std::any&)>;

    EventHandler() = default;
    // A handler of its own identity; `text` is what the dispatch log calls it.
    explicit EventHandler(Function f, std::string text = "EventHandler");
    template <class T>
    static EventHandler Bind(T* target, void (T::*method)(const std::any&), std::string text = "EventHandler") {
        EventHandler h;
        h.kind_ = Kind::Method;
        h.target_ = engine::Ref<engine::Object>(target);
        static_assert(sizeof(method) <= sizeof(Key));
        std::memcpy(h.key_.data(), &method, sizeof(method));
        h.call_ = [method](engine::Object* o, const std::any& d) { (static_cast<T*>(o)->*method)(d); };
        h.text_ = std::move(text);
        return h;
    }

    explicit operator bool() const { return kind_ != Kind::None; }
    bool operator==(const EventHandler& o) const;
    void operator()(const std::any& data) const;
    const std::string& ToString() const { return text_; }

private:
    enum class Kind : uint8_t { None, Function, Method };
    using Key = std::array<unsigned char, 16>;
    Kind kind_ = Kind::None;
    Key key_{};  // serial or method pointer bytes
    engine::Ref<engine::Object> target_;
    Function function_;
    std::function<void(engine::Object*, const std::any&)> call_;
    std::string text_;
};

}  // namespace VexoTools::Common
