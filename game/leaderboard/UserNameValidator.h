#pragma once
// What a nickname field hands its value to when editing ends: a client of the leaderboard server
// checks the value there, updates the field and its caution line, then calls onFinish when given
// (at once or after its request).
#include <functional>

namespace leaderboard {

class NickInputField;

class UserNameValidator {
public:
    virtual ~UserNameValidator() = default;
    virtual void Validate(NickInputField* field, std::function<void()> onFinish) = 0;
};

}  // namespace leaderboard
