// Typed parameter values and the editor's lookups and application order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/obstacles/ObstacleEditor.h"
#include "game/obstacles/Parameter.h"

namespace {

using Type = Parameter::Type;
using Value = Parameter::Value;

// A write is stored when the value's kind matches the parameter's type. Nothing is converted: an
// int 3 does not become 3.0 in a Float, and a 0 does not become false in a Bool.
TEST(Parameter, WritesOnlyValuesOfTheLiveSlotsKind) {
    struct Row {
        Type type;
        std::optional<Value> write;
        bool stored;
        Value after;
    };
    // Each refused row expects the starting value back: 1.0 for Float, 1 for Int and true for
    // Bool. An empty optional counts as a refused write, and a None parameter refuses even a text.
    const std::vector<Row> rows = {
        {Type::Float, Value(2.5f), true, Value(2.5f)},
        {Type::Float, Value(std::int32_t{3}), false, Value(1.0f)},
        {Type::Float, Value(true), false, Value(1.0f)},
        {Type::Float, std::nullopt, false, Value(1.0f)},
        {Type::Int, Value(std::int32_t{7}), true, Value(std::int32_t{7})},
        {Type::Int, Value(7.0f), false, Value(std::int32_t{1})},
        {Type::Int, Value(std::string("7")), false, Value(std::int32_t{1})},
        {Type::Bool, Value(false), true, Value(false)},
        {Type::Bool, Value(std::int32_t{0}), false, Value(true)},
        {Type::None, Value(std::string("text")), false, Value(std::string("null"))},
        {Type::None, Value(1.0f), false, Value(std::string("null"))},
    };
    for (const Row& r : rows) {
        // The starting values differ from every value that is meant to be stored, so a write that
        // did nothing would show.
        Parameter p = r.type == Type::Float ? Parameter::Float("p", 1.0f)
                      : r.type == Type::Int ? Parameter::Int("p", 1)
                      : r.type == Type::Bool ? Parameter::Bool("p", true)
                                             : Parameter("p", Type::None);
        SCOPED_TRACE(static_cast<int>(r.type));
        EXPECT_EQ(p.SetValue(r.write), r.stored);
        EXPECT_EQ(p.value(), r.after);
    }
}

TEST(Parameter, NoneAndUnknownTypesReadTheStoredText) {
    EXPECT_EQ(Parameter().value(), Value(std::string("null")));
    EXPECT_EQ(Parameter::Text("Label", "spiky").value(), Value(std::string("spiky")));
    Parameter odd = Parameter::Float("Speed", 3.0f);
    // The parameter was made as a Float holding 3.0, but the type alone decides which slot is
    // read. With 7 it falls back to the text slot, which still holds "null", and both the float
    // write and AsFloat are refused.
    odd.type = static_cast<Type>(7);  // a type number no slot belongs to
    EXPECT_EQ(odd.value(), Value(std::string("null")));
    EXPECT_FALSE(odd.SetValue(Value(3.0f)));
    EXPECT_EQ(odd.AsFloat(), std::nullopt);
}

// Logs "object:parameter" instead of changing a field, which makes the order of calls across
// several templates visible. The log pointer must be set before the first call, since it is used
// unchecked.
class Recorder : public Obstacle {
public:
    std::vector<std::string>* log = nullptr;
    void ApplyParameter(const Parameter* p) override { log->push_back(gameObject()->name + ":" + p->name); }
};

TEST(ObstacleEditor, LookupsOutsideTheSetAnswerDefaults) {
    engine::Engine e;
    auto* ed = engine::GameObject::Create("editor")->AddComponent<ObstacleEditor>();
    ed->parameters = {Parameter::Float("PreDelay", 0.5f), Parameter::Int("Count", 2)};
    ASSERT_EQ(ed->GetParametersCount(), 2);
    // Two parameters make 0 and 1 the valid indexes, so -1 and 2 are the nearest ones outside on
    // each side.
    for (int i : {-1, 2}) {
        EXPECT_EQ(ed->GetParameterName(i), "Name");
        EXPECT_EQ(ed->GetParameterType(i), Type::None);
        EXPECT_EQ(ed->GetParameterValue(i), std::nullopt);
        ed->SetParameterValue(i, Value(1.0f));  // changes nothing, touches nothing
    }
    EXPECT_EQ(ed->GetParameterName(1), "Count");
    EXPECT_EQ(ed->GetParameterType(1), Type::Int);
    ed->SetParameterValue(0, Value(std::int32_t{4}));  // wrong kind: refused
    ed->SetParameterValue(1, Value(std::int32_t{4}));
    // Slot 0 keeps its 0.5 because an int was offered to a Float, while slot 1 took the 4.
    EXPECT_EQ(ed->GetParameterValue(0), std::optional<Value>(0.5f));
    EXPECT_EQ(ed->GetParameterValue(1), std::optional<Value>(std::int32_t{4}));
}

TEST(ObstacleEditor, ApplyGivesEachTemplateItsOwnListInOrder) {
    engine::Engine e;
    std::vector<std::string> log;
    auto make = [&](const char* name) {
        // Made as templates rather than live objects, because the editor's prefabs are what Apply
        // works on.
        auto* r = engine::Engine::Current().CreateTemplate(name)->AddComponent<Recorder>();
        r->log = &log;
        return r;
    };
    Recorder* a = make("a");
    Recorder* b = make("b");
    Recorder* c = make("c");
    auto* ed = engine::GameObject::Create("editor")->AddComponent<ObstacleEditor>();
    ed->prefabs = {a, b, c};
    // Lists belong to prefabs by index: the first goes to a, the second to b. There are two lists
    // for three prefabs, so index 2 has none.
    ed->prefabsParameters = {{{Parameter::Float("X", 1), Parameter::Float("Y", 2)}}, {{Parameter::Float("Z", 3)}}};
    ed->Apply();  // c has no list: skipped, the others still get theirs
    // One sequence covers both orders: templates as listed in prefabs, and parameters as listed
    // within each template.
    EXPECT_EQ(log, (std::vector<std::string>{"a:X", "a:Y", "b:Z"}));
}

}  // namespace
