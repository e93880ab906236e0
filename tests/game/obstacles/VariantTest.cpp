// Variant files and variant templates: validation messages, deep copies that differ only in their
// parameters, projectile templates owned by each variant, all-or-nothing folder registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "TestObstacle.h"
#include "engine/core/Resources.h"
#include "game/obstacles/VariantFile.h"
#include "game/scenes/ObstacleVariants.h"

namespace {

namespace fs = std::filesystem;

// "Tests/Base": an obstacle with an inactive projectile template child it refers to.
void RegisterBase() {
    // The builder fills the root with the obstacle and a child. The child is part of the template,
    // so a deep copy brings along its own projectile, and the copied reference has to point to
    // that one.
    engine::Resources::Register("Tests/Base", [](engine::GameObject& root) {
        auto* o = root.AddComponent<TestObstacle>();
        // TestObstacle reads no parameter for these two fields, so a variant can get them only by
        // copying its base.
        o->dangerZone = 2;
        o->canStayUnbended = true;
        engine::GameObject* bullet = engine::GameObject::Create("Bullet", &root);
        bullet->SetActive(false);
        o->bulletTemplate = bullet->AddComponent<TestProjectile>();
    });
}

// Returns null when nothing is registered under the path or when it holds no TestObstacle. The
// result belongs to the template itself, not to a copy, so writing through it changes what later
// copies get.
TestObstacle* ObstacleOf(const char* path) {
    engine::GameObject* tpl = engine::Resources::Load(path);
    return tpl ? tpl->GetComponentInChildren<TestObstacle>(true) : nullptr;
}

const fs::path kExample = fs::path(INCHWORM_SOURCE_DIR) / "assets/obstacles/examples/test-variants.json";

// Parse takes the text and a file name that it uses for messages, and returns either the list of
// variants or an error.
TEST(VariantFile, ReadsEveryTypeOfParameter) {
    auto result = VariantFile::Parse(R"({"version": 1, "variants": [{"name": "V", "base": "B", "parameters": [
        {"name": "F", "type": "Float", "value": 2}, {"name": "I", "type": "Int", "value": -3},
        {"name": "B", "type": "Bool", "value": true}, {"name": "N", "type": "None"},
        {"name": "T", "type": "None", "value": "hi"}]}]})", "v.json");
    ASSERT_TRUE(std::holds_alternative<std::vector<ObstacleVariant>>(result)) << std::get<VariantFileError>(result).message;
    const auto& v = std::get<std::vector<ObstacleVariant>>(result);
    ASSERT_EQ(v.size(), 1u);
    // The parameters keep their file order. A whole number is accepted for a Float, and a None
    // without a value reads as the text "null".
    EXPECT_EQ(v[0].parameters, (std::vector<Parameter>{Parameter::Float("F", 2), Parameter::Int("I", -3),
                                                       Parameter::Bool("B", true), Parameter::Text("N", "null"),
                                                       Parameter::Text("T", "hi")}));
}

// An error carries the file, the path of the field and a message. The rows compare the path
// exactly but look for just a part of the message, so its wording can change around that part.
TEST(VariantFile, RefusesBadFilesNamingTheField) {
    struct Row {
        const char* text;
        const char* field;
        const char* detail;
    };
    // Left open inside the parameters array. Each row of the second table adds one parameter
    // object and the brackets that close the file.
    const std::string head = R"({"version": 1, "variants": [{"name": "V", "base": "B", "parameters": [)";
    // Text that is not JSON has no field to name, so the path is empty. Indexes in paths count
    // from zero: when a name appears twice, the second variant is blamed, as variants[1].name.
    const Row rows[] = {
        {"{", "", "not valid JSON"},
        {R"({"version": 2, "variants": []})", "version", "expected 1"},
        {R"({"version": 1})", "variants", "missing"},
        {R"({"version": 1, "variants": [], "extra": 0})", "extra", "unknown field"},
        {R"({"version": 1, "variants": [{"name": "V", "parameters": []}]})", "variants[0].base", "missing"},
        {R"({"version": 1, "variants": [{"name": "", "base": "B", "parameters": []}]})", "variants[0].name", "must not be empty"},
        {R"({"version": 1, "variants": [{"name": "V", "base": "V", "parameters": []}]})", "variants[0].base", "cannot copy itself"},
        {R"({"version": 1, "variants": [{"name": "V", "base": "B", "parameters": []},
                                        {"name": "V", "base": "B", "parameters": []}]})", "variants[1].name", "appears twice"},
        {R"(x)", "", "not valid JSON"},
    };
    for (const Row& r : rows) {
        auto result = VariantFile::Parse(r.text, "v.json");
        ASSERT_TRUE(std::holds_alternative<VariantFileError>(result)) << r.text;
        const auto& error = std::get<VariantFileError>(result);
        EXPECT_EQ(error.field, r.field) << r.text;
        EXPECT_EQ(error.file, "v.json");
        EXPECT_NE(error.message.find(r.detail), std::string::npos) << error.message;
        // Finding the prefix at position 0 means that the message starts with the file name.
        EXPECT_EQ(error.message.rfind("v.json: ", 0), 0u) << error.message;
    }
    // The limits are those of the stored types: 4294967296 is 2 to the power of 32, too large for
    // a 32-bit int, and 1e300 fits a double but not a float, which ends near 3.4e38. Type names
    // are case-sensitive, so "float" is refused.
    const Row params[] = {
        {R"({"name": "P", "type": "Float", "value": "1"}]}]})", "variants[0].parameters[0].value", "expected a number"},
        {R"({"name": "P", "type": "Int", "value": 1.5}]}]})", "variants[0].parameters[0].value", "whole number"},
        {R"({"name": "P", "type": "Int", "value": 4294967296}]}]})", "variants[0].parameters[0].value", "32-bit"},
        {R"({"name": "P", "type": "Bool", "value": 1}]}]})", "variants[0].parameters[0].value", "true or false"},
        {R"({"name": "P", "type": "float", "value": 1}]}]})", "variants[0].parameters[0].type", "\"Float\""},
        {R"({"name": "P", "type": "Float"}]}]})", "variants[0].parameters[0].value", "missing"},
        {R"({"name": "P", "type": "None", "value": 3}]}]})", "variants[0].parameters[0].value", "expected a text"},
        {R"({"name": "P", "type": "Float", "value": 1e300}]}]})", "variants[0].parameters[0].value", "float range"},
    };
    for (const Row& r : params) {
        auto result = VariantFile::Parse(head + r.text, "v.json");
        ASSERT_TRUE(std::holds_alternative<VariantFileError>(result)) << r.text;
        const auto& error = std::get<VariantFileError>(result);
        EXPECT_EQ(error.field, r.field) << r.text;
        EXPECT_NE(error.message.find(r.detail), std::string::npos) << error.message;
    }
    // One byte over the limit has to come back as an error value, like the other refusals.
    auto big = VariantFile::Parse(std::string(VariantFile::maxBytes + 1, ' '), "v.json");
    ASSERT_TRUE(std::holds_alternative<VariantFileError>(big));
}

TEST(ObstacleVariant, CopyDiffersFromItsBaseOnlyInItsParameters) {
    engine::Engine e;
    RegisterBase();
    auto result = VariantFile::Load(kExample);
    ASSERT_TRUE(std::holds_alternative<std::vector<ObstacleVariant>>(result)) << std::get<VariantFileError>(result).message;
    // Each variant is registered before the next one is checked, because a base must already exist
    // and may be a variant from the same file.
    for (const ObstacleVariant& v : std::get<std::vector<ObstacleVariant>>(result)) {
        ASSERT_FALSE(v.Check()) << v.Check()->detail;
        v.Register();
    }

    TestObstacle* base = ObstacleOf("Tests/Base");
    TestObstacle* slow = ObstacleOf("Tests/Slow");
    TestObstacle* far = ObstacleOf("Tests/SlowFar");
    ASSERT_TRUE(base && slow && far);
    // The base still has its own values after both variants were registered. If the projectile
    // were shared, its speed would read 9 here instead of 1.
    EXPECT_EQ(base->preDelay, 0);
    EXPECT_EQ(base->bulletTemplate->speed, 1);
    EXPECT_EQ(base->activationDistance, -1);

    EXPECT_EQ(slow->preDelay, 0.5f);
    EXPECT_EQ(slow->bulletTemplate->speed, 9);  // its own projectile template, not the base's
    // The copied reference points into the copy: the projectile's parent is the variant's own
    // object, not the base's.
    EXPECT_EQ(slow->bulletTemplate->gameObject()->transform().parent(), &slow->transform());
    EXPECT_FALSE(slow->bulletTemplate->gameObject()->activeSelf());
    EXPECT_EQ(slow->dangerZone, 2);
    EXPECT_TRUE(slow->canStayUnbended);
    EXPECT_EQ(slow->activationDistance, -1);

    EXPECT_EQ(far->activationDistance, 5);  // a variant of a variant keeps the earlier parameters
    EXPECT_EQ(far->preDelay, 0.5f);
    EXPECT_EQ(far->bulletTemplate->speed, 9);

    // Placed in a level, the copy runs with the variant's values.
    engine::GameObject* placed = engine::Instantiate(*engine::Resources::Load("Tests/Slow"));
    placed->transform().SetPosition({4, 0, 0});
    auto* live = placed->GetComponentInChildren<TestObstacle>();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->preDelay, 0.5f);
    // The zone of 2 came from the base through the variant into this copy: 4 minus and plus 1
    // gives 3 to 5.
    EXPECT_EQ(live->GetDangerZone(), engine::Vector2(3, 5));
}

TEST(ObstacleVariant, ABaseChangeReachesVariantsCopiedLater) {
    engine::Engine e;
    RegisterBase();
    // Made before the base changes, to show that a finished copy has no link back to its template.
    engine::GameObject* early = engine::Instantiate(*engine::Resources::Load("Tests/Base"));
    // Changes the registered template in place. Register copies the base as it is at that moment,
    // so the variant made below gets 6.
    ObstacleOf("Tests/Base")->dangerZone = 6;
    ObstacleVariant v{"Tests/Wide", "Tests/Base", {Parameter::Float("PreDelay", 1)}};
    ASSERT_FALSE(v.Check());
    v.Register();
    EXPECT_EQ(ObstacleOf("Tests/Wide")->dangerZone, 6);
    EXPECT_EQ(ObstacleOf("Tests/Wide")->preDelay, 1);
    EXPECT_EQ(early->GetComponent<TestObstacle>()->dangerZone, 2);  // copies made before keep theirs
}

// RegisterFolder returns an error, or nothing on success. It has to find every fault in the folder
// before it registers the first template, otherwise a failed call would leave some of them behind.
TEST(ObstacleVariants, ABadFileRegistersNothingAndNamesFileAndField) {
    engine::Engine e;
    RegisterBase();
    const fs::path dir = fs::path(testing::TempDir()) / "variants-all-or-nothing";
    // An earlier run that stopped early may have left its files here, and RegisterFolder would
    // read those too.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the folder is read.
    std::ofstream(dir / "a.json") << R"({"version": 1, "variants": [
        {"name": "Tests/A", "base": "Tests/Base", "parameters": []}]})";
    // B takes its base from the other file, which is allowed. C is the one bad entry, and its
    // index 1 is what the error has to name.
    std::ofstream(dir / "b.json") << R"({"version": 1, "variants": [
        {"name": "Tests/B", "base": "Tests/A", "parameters": []},
        {"name": "Tests/C", "base": "Tests/Missing", "parameters": []}]})";
    auto error = ObstacleVariants::RegisterFolder(dir);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->file, (dir / "b.json").string());
    EXPECT_EQ(error->field, "variants[1].base");
    EXPECT_NE(error->message.find("Tests/Missing"), std::string::npos) << error->message;
    // A and B are both valid, and A even sits in a file without faults, yet neither may be
    // registered.
    EXPECT_FALSE(engine::Resources::Has("Tests/A"));
    EXPECT_FALSE(engine::Resources::Has("Tests/B"));

    // Opening the file again empties it first, so C is gone and the same folder can now be
    // registered whole.
    std::ofstream(dir / "b.json") << R"({"version": 1, "variants": [
        {"name": "Tests/B", "base": "Tests/A", "parameters": [{"name": "PreDelay", "type": "Float", "value": 3}]}]})";
    EXPECT_FALSE(ObstacleVariants::RegisterFolder(dir));
    ASSERT_TRUE(ObstacleOf("Tests/B"));
    // The value reached B although its base A was itself new in this call.
    EXPECT_EQ(ObstacleOf("Tests/B")->preDelay, 3);

    // Registering again would replace templates already in use: refused.
    auto again = ObstacleVariants::RegisterFolder(dir);
    ASSERT_TRUE(again);
    // The name is the field at fault this time: the first variant is already registered.
    EXPECT_EQ(again->field, "variants[0].name");
    fs::remove_all(dir);
}

}  // namespace
