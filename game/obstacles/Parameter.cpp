/*
 * Creates typed parameters and guards access to their values. Each factory fills the slot that
 * matches its type, and value, SetValue and AsFloat choose by that same `type`, so changing `type`
 * afterwards exposes another slot with whatever it holds.
 */
#include "game/obstacles/Parameter.h"

Parameter Parameter::Float(std::string name, float v) {
    Parameter p(std::move(name), Type::Float);
    p.floatValue = v;
    return p;
}

Parameter Parameter::Int(std::string name, std::int32_t v) {
    Parameter p(std::move(name), Type::Int);
    p.intValue = v;
    return p;
}

Parameter Parameter::Bool(std::string name, bool v) {
    Parameter p(std::move(name), Type::Bool);
    p.boolValue = v;
    return p;
}

Parameter Parameter::Text(std::string name, std::string text) {
    Parameter p(std::move(name), Type::None);
    p.stringValue = std::move(text);
    return p;
}

Parameter::Value Parameter::value() const {
    switch (type) {
        case Type::Float: return floatValue;
        case Type::Int: return intValue;
        case Type::Bool: return boolValue;
        case Type::None: break;
    }
    // Reached for None and for a type number outside the enum, so the result is text in both
    // cases.
    return stringValue;
}

bool Parameter::SetValue(const std::optional<Value>& v) {
    if (!v) return false;
    switch (type) {
        case Type::Float:
            // No conversion takes place: an int 2 offered to a Float parameter is refused and the
            // old float stays.
            if (const float* f = std::get_if<float>(&*v)) {
                floatValue = *f;
                return true;
            }
            return false;
        case Type::Int:
            if (const std::int32_t* i = std::get_if<std::int32_t>(&*v)) {
                intValue = *i;
                return true;
            }
            return false;
        case Type::Bool:
            if (const bool* b = std::get_if<bool>(&*v)) {
                boolValue = *b;
                return true;
            }
            return false;
        case Type::None: break;
    }
    return false;
}

std::optional<float> Parameter::AsFloat() const {
    // An Int parameter also yields nothing, so Obstacle::ApplyFloat leaves its field unchanged for
    // it.
    if (type != Type::Float) return std::nullopt;
    return floatValue;
}
