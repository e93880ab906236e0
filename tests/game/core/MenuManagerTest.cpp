/*
 * Drives the menu manager with small menus built from registered templates. The manager looks for
 * templates when it is created, so each SetUp registers them before the first mm() call. Showing a
 * menu places it under the manager's canvas and may put it on a stack that Back() walks down.
 * Every OnShow adds a line to the shared Shows() list, which lets a test check the order and data
 * of the calls. The alert tests add a template with buttons and labels.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AlertWindow.h"
#include "game/core/EventManager.h"
#include "game/core/IMenu.h"
#include "game/core/MenuManager.h"

using namespace engine;
using namespace engine::ui;
using namespace VexoTools::Common;
using framework_test::LogCapture;

namespace {

// The manager builds the menus itself, so they report through this static list. It outlives each
// test, and SetUp has to clear it.
std::vector<std::string>& Shows() {
    static std::vector<std::string> s;
    return s;
}

class TestMenu : public IMenu {
public:
    void OnShow(const std::any& data) override {
        // Gives "A:first" for a menu A shown with the string "first", and "A:none" without data.
        // Data other than std::string would make any_cast throw.
        Shows().push_back(GetName() + (data.has_value() ? std::string(":").append(std::any_cast<std::string>(data)) : std::string(":none")));
    }
};

struct MenuManagerTest : ::testing::Test {
    Engine engine;
    LogCapture log;
    void SetUp() override {
        Shows().clear();
        // The name is captured by value because the builder can run long after the loop variable
        // is gone.
        for (std::string name : {"A", "B", "C"})
            Resources::Register("Menus/" + name, [name](GameObject& tpl) { tpl.AddComponent<TestMenu>()->menuName = name; });
    }
    MenuManager* mm() { return MenuManager::Instance(); }
    // Null both for a menu the manager does not hold and for one whose object has been destroyed.
    GameObject* Shown(const std::string& name) {
        auto it = mm()->menus.find(name);
        return it == mm()->menus.end() || !it->second ? nullptr : it->second->gameObject();
    }
};

TEST_F(MenuManagerTest, CreationMakesACanvasAndFindsTheTemplates) {
    MenuManager* m = mm();
    EXPECT_EQ(m->gameObject()->name, "MenuManager");
    ASSERT_TRUE(m->canvas);
    EXPECT_EQ(m->canvas->gameObject()->name, "MenuCanvas");
    EXPECT_EQ(m->canvas->gameObject()->layer, MenuManager::kUILayer);
    EXPECT_EQ(m->allMenus.size(), 3u);
    EXPECT_FALSE(m->alertWindow);
    EXPECT_TRUE(log.Has("Finish initializing"));
    EXPECT_TRUE(log.Has("Found 3 menus"));
    EXPECT_FALSE(log.Has("Alert pref found"));
}

TEST_F(MenuManagerTest, BackReturnsToThePreviousMenuThenStops) {
    mm()->ShowMenu("A", false, std::string("first"), true, true);
    mm()->ShowMenu("B", false, std::any(), true, true);
    GameObject* a = Shown("A");
    GameObject* b = Shown("B");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), &mm()->canvas->transform());
    EXPECT_EQ(b->layer, MenuManager::kUILayer);

    mm()->Back();
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(a->activeSelf());
    // After going back, prevMenu is the menu now on screen, not the one just left.
    EXPECT_EQ(mm()->prevMenu.get(), a->GetComponent<IMenu>());
    // The number is the stack size before anything is removed: 2 here, then 1 and no change.
    EXPECT_TRUE(log.Has("Back 2"));

    mm()->Back();  // one menu left: nothing changes
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(log.Has("Back 1"));
    // Back shows A through OnShow again but without its first data, hence "A:none" at the end.
    EXPECT_EQ(Shows(), (std::vector<std::string>{"A:first", "B:none", "A:none"}));
}

TEST_F(MenuManagerTest, BackOnAnEmptyStackAndWithASingleRegisteredMenu) {
    mm()->Back();
    EXPECT_TRUE(log.Has("Back 0"));
    // The same menu twice: the top is hidden but stays, as only one menu is registered.
    mm()->ShowMenu("A", false, std::any(), true, true);
    mm()->ShowMenu("A", false, std::any(), true, true);
    mm()->Back();
    EXPECT_FALSE(Shown("A")->activeSelf());
    EXPECT_EQ(mm()->menuStack.size(), 2u);
}

TEST_F(MenuManagerTest, FirstInStackForgetsTheStackAndUnknownNamesChangeNothing) {
    mm()->ShowMenu("A", false, std::any(), true, true);
    mm()->ShowMenu("B", false, std::any(), false, true);
    // With true as the second argument, both A and B are hidden and dropped, so the stack goes
    // from two entries to just C.
    mm()->ShowMenu("C", true, std::any(), true, true);
    EXPECT_FALSE(Shown("A")->activeSelf());
    EXPECT_FALSE(Shown("B")->activeSelf());
    EXPECT_TRUE(Shown("C")->activeSelf());
    ASSERT_EQ(mm()->menuStack.size(), 1u);

    // Also asks to be first in the stack, so this proves that the name is looked up before the
    // stack is cleared.
    mm()->ShowMenu("Missing", true, std::any(), true, true);
    EXPECT_EQ(mm()->menuStack.size(), 1u);
    EXPECT_TRUE(Shown("C")->activeSelf());
    EXPECT_EQ(mm()->menus.size(), 3u);
    // The last shown is the last child, drawn on top.
    mm()->ShowMenu("A", false, std::any(), false, false);
    EXPECT_EQ(Shown("A")->transform().GetSiblingIndex(), mm()->canvas->transform().childCount() - 1);
    // A is on top but was shown with both last arguments false, so prevMenu stays at C.
    EXPECT_EQ(mm()->prevMenu.get(), Shown("C")->GetComponent<IMenu>());
}

TEST_F(MenuManagerTest, DerivedNamesAreStableAndRegistrationRefusesTakenNames) {
    // No menuName is set, so GetName() has to derive one.
    auto* menu = GameObject::Create("Unnamed")->AddComponent<TestMenu>();
    const std::string name = menu->GetName();
    // Built from the component's id: index 5 would give "menu5". It must not change between calls,
    // as it is the name the menu is registered under.
    EXPECT_EQ(name, "menu" + std::to_string(menu->id().index));
    EXPECT_EQ(menu->GetName(), name);
    EXPECT_TRUE(menu->Register());
    // Registering hides the menu until it is shown by name.
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    auto* other = GameObject::Create("Other")->AddComponent<TestMenu>();
    EXPECT_FALSE(mm()->RegisterMenu(name, other));
    menu->ShowMenu(name);
    EXPECT_TRUE(menu->gameObject()->activeSelf());
}

TEST_F(MenuManagerTest, HideGoesBackAndHidesTheMenu) {
    mm()->ShowMenu("A", false, std::any(), true, true);
    mm()->ShowMenu("B", false, std::any(), true, true);
    auto* b = Shown("B")->GetComponent<IMenu>();
    // With A below it on the stack, hiding B works like Back() and brings A up again.
    b->Hide();
    EXPECT_FALSE(Shown("B")->activeSelf());
    EXPECT_TRUE(Shown("A")->activeSelf());
}

TEST_F(MenuManagerTest, MenuEventsGoThroughTheEventManager) {
    int got = 0;
    EventManager::Instance()->AddListener(EventHandler([&](const std::any&) { ++got; }), "Play");
    mm()->ShowMenu("A", false, std::any(), true, true);
    Shown("A")->GetComponent<IMenu>()->TriggerEvent("Play");
    EXPECT_EQ(got, 1);
    // The static event manager still holds a lambda that refers to the local counter, so it is
    // dropped before that counter goes out of scope.
    EventManager::instance.reset();
}

TEST_F(MenuManagerTest, ASecondManagerRemovesItselfAndAnotherSceneGetsANewOne) {
    MenuManager* first = mm();
    GameObject* extra = GameObject::Create("Extra");
    EXPECT_EQ(extra->AddComponent<MenuManager>(), nullptr);  // gone at once
    // The extra object itself survives and can still be queried; just the component is gone.
    EXPECT_EQ(extra->GetComponent<MenuManager>(), nullptr);
    EXPECT_EQ(FindObjectsOfType<MenuManager>().size(), 1u);
    EXPECT_EQ(MenuManager::instance.get(), first);
    engine.Frame(0.02f);
    EXPECT_EQ(mm(), first);

    SceneManager::Register("Next", [](Scene&) {}, 1);
    SceneManager::LoadScene("Next");
    engine.Frame(0.02f);
    // Unlike the event manager, this one belongs to its scene. The load leaves the instance empty
    // and the next mm() builds a new manager.
    EXPECT_FALSE(MenuManager::instance);
    EXPECT_NE(mm(), nullptr);
}

// Adds an alert template to the three menus, still ahead of the first mm() call, so the manager
// finds it on creation.
class AlertFixture : public MenuManagerTest {
protected:
    void SetUp() override {
        MenuManagerTest::SetUp();
        Resources::Register("Menus/Alert", [](GameObject& tpl) {
            auto* w = tpl.AddComponent<AlertWindow>();
            w->lblText = GameObject::Create("Text", &tpl)->AddComponent<Text>();
            w->btnAccept = GameObject::Create("Accept", &tpl)->AddComponent<Button>();
            w->btnRefuse = GameObject::Create("Refuse", &tpl)->AddComponent<Button>();
            w->lblAccept = GameObject::Create("Label", w->btnAccept->gameObject())->AddComponent<Text>();
            w->lblRefuse = GameObject::Create("Label", w->btnRefuse->gameObject())->AddComponent<Text>();
        });
    }
};

TEST_F(AlertFixture, AlertShowsItsButtonsAndAnswersOnce) {
    AlertWindow* w = mm()->alertWindow.get();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(log.Has("Alert pref found"));
    EXPECT_FALSE(w->gameObject()->activeSelf());
    EXPECT_EQ(w->transform().parent(), &mm()->canvas->transform());
    // The window is a copy of the template, so its label reference must point at the copy's own
    // child and not at the template's.
    EXPECT_EQ(w->gameObject()->transform().Find("Text")->gameObject()->GetComponent<Text>(), w->lblText.get());

    std::vector<bool> answers;
    // The empty string is the refuse label, and an empty label hides that button, leaving "Yes"
    // alone.
    mm()->ShowAlert("Quit?", 600, 400, [&](bool a) { answers.push_back(a); }, "", "Yes", Color{1, 0, 0, 1});
    EXPECT_TRUE(w->gameObject()->activeSelf());
    EXPECT_FALSE(w->btnRefuse->gameObject()->activeSelf());
    EXPECT_TRUE(w->btnAccept->gameObject()->activeSelf());
    Text* text = w->lblText.get();
    EXPECT_EQ(text->text(), "Quit?");
    EXPECT_EQ(text->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(w->lblAccept->text(), "Yes");
    w->Accept();
    EXPECT_FALSE(w->gameObject()->activeSelf());

    mm()->ShowAlert("Again?", 0, 0, [&](bool a) { answers.push_back(a); }, "No", "Yes");
    EXPECT_TRUE(w->btnRefuse->gameObject()->activeSelf());
    // No colour was passed this time, so the text returns to white instead of keeping the red of
    // the first alert.
    EXPECT_EQ(text->color, (Color{1, 1, 1, 1}));
    w->Reject();
    // Accept gives true and Reject false, one entry per alert, so the first callback was not
    // called again by the second.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

}  // namespace
