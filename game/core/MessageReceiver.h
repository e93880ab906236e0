#pragma once
// A component that answers messages by name. The event manager hands an event to a listening scene
// object by offering it to each of the object's components that implement this; a component returns
// false for names it has no handler for, and an object without any handler is simply skipped.
#include <any>
#include <string>

namespace VexoTools::Common {

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual bool ReceiveMessage(const std::string& name, const std::any& data) = 0;
};

}  // namespace VexoTools::Common
