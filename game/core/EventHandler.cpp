/*
 * Gives each handler an identity that can be compared, which std::function lacks, and calls the
 * function or bound method behind it.
 */
#include "game/core/EventHandler.h"

#include <atomic>

namespace VexoTools::Common {

EventHandler::EventHandler(Function f, std::string text) : kind_(Kind::Function), function_(std::move(f)), text_(std::move(text)) {
    static std::atomic<uint64_t> serial{0};
    // Copies carry this serial along and stay equal; a second handler built from the same function
    // differs.
    const uint64_t s = ++serial;
    std::memcpy(key_.data(), &s, sizeof(s));
    // An empty function makes the handler test false, so AddListener refuses it.
    if (!function_) kind_ = Kind::None;
}

bool EventHandler::operator==(const EventHandler& o) const {
    return kind_ == o.kind_ && key_ == o.key_ && target_.id() == o.target_.id();
}

void EventHandler::operator()(const std::any& data) const {
    if (kind_ == Kind::Method) {
        if (engine::Object* o = target_.object()) call_(o, data);
    } else if (function_) {
        function_(data);
    }
}

}  // namespace VexoTools::Common
