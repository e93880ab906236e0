#pragma once
// One queued event: its name and the data handed to the listeners.
#include <any>
#include <string>
#include <utility>

namespace VexoTools::Common {

struct MyEvent {
    MyEvent() = default;
    MyEvent(std::string name_, std::any data_) : name(std::move(name_)), data(std::move(data_)) {}
    std::string name;
    std::any data;
};

}  // namespace VexoTools::Common
