#pragma once
// Designer references kept beside a nickname field; no behaviour, and not a validator.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/leaderboard/NickDB.h"
#include "game/leaderboard/NickInputField.h"

namespace leaderboard {

class Validator2 : public engine::Component {
public:
    engine::Ref<engine::ui::Text> lblCaution;
    engine::Ref<NickDB> nickDB;
    engine::Ref<NickInputField> nick;
};

}  // namespace leaderboard
