#pragma once
// A named, typed value that designers attach to obstacle templates ("PreDelay" = 0.5). One of four
// slots is live, chosen by `type`; the slots are edited only through SetValue, which refuses a value
// of another kind, so a Float parameter always holds a float.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

class Parameter {
public:
    enum class Type : std::int32_t { None = 0, Float = 1, Int = 2, Bool = 3 };
    // A boxed value: the live slot of a Float, Int or Bool parameter, or the text of any other.
    using Value = std::variant<float, std::int32_t, bool, std::string>;

    Parameter() = default;
    Parameter(std::string name_, Type type_) : name(std::move(name_)), type(type_) {}
    static Parameter Float(std::string name, float v);
    static Parameter Int(std::string name, std::int32_t v);
    static Parameter Bool(std::string name, bool v);
    // A parameter without a live number: its text is what designers stored ("null" by default).
    static Parameter Text(std::string name, std::string text);

    std::string name;  // compared exactly, letter case included
    Type type = Type::None;

    // The live slot for Float, Int and Bool; the stored text for None and any unknown type number.
    Value value() const;
    // Stores `v` in the live slot when it is of exactly the slot's kind. A value of another kind, no
    // value, or any write to a None parameter is refused and changes nothing; returns whether stored.
    bool SetValue(const std::optional<Value>& v);

    // The live float, when this is a Float parameter.
    std::optional<float> AsFloat() const;

    bool operator==(const Parameter&) const = default;

private:
    float floatValue = 0;
    std::int32_t intValue = 0;
    bool boolValue = false;
    std::string stringValue = "null";
};
