/*
 * Runs small scripts against a hand-built scene and compares the report with the exact expected
 * text, down to line number and reason. The fixture sets up an engine, input, UI and a real
 * preference store in a temporary folder, and Run drives a script one step before each frame, as
 * the app does. The store, the screen, the input and the wall clock are process-wide, so the
 * fixture and the clock test undo what would outlive them. The last tests run the whole program on
 * script files and compare its output.
 */
#include "app/script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/App.h"
#include "app/script/Iso8601.h"
#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/MyPlayerPrefs.h"
#include "tests/engine/platform/TempFolder.h"

namespace {

using namespace engine;
using namespace engine::ui;
using inchworm::Script;
using inchworm::ScriptError;
using inchworm::ScriptRunner;

// Writes what it heard into its own label: worm taps, Escape presses and the dragged distance.
class Probe : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // Input is polled once per frame and the label rewritten in the same pass. The drag handlers
    // change the fields only, so a drag shows in the text after the next Update.
    void Update() override {
        if (Input::WormTapDown()) ++taps;
        if (Input::GetKeyDown("escape")) ++escapes;
        Show();
    }
    void OnBeginDrag(PointerEventData&) override {}
    // Sums the movement of the drag events, so a drag made in several moves still ends at its full
    // distance, such as 120,-40.
    void OnDrag(PointerEventData& d) override { dragged += d.delta; }
    void OnEndDrag(PointerEventData&) override { ended = true; }
    void Show() {
        // Needs a Text on the same object. The cast cuts off the fraction, so the label holds
        // whole numbers that a script can match exactly.
        GetComponent<Text>()->SetText("taps=" + std::to_string(taps) + " esc=" + std::to_string(escapes) + " drag=" +
                                      std::to_string(static_cast<int>(dragged.x)) + "," + std::to_string(static_cast<int>(dragged.y)) +
                                      (ended ? " ended" : ""));
    }
    int taps = 0, escapes = 0;
    Vector2 dragged;
    bool ended = false;
};

// Creates a child with a position and a size, and returns its transform so that callers can go on
// to the object and add components.
RectTransform* Box(const char* name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* o = GameObject::Create(name, parent);
    auto* r = o->AddComponent<RectTransform>();
    r->SetAnchoredPosition({x, y});
    r->SetSizeDelta({w, h});
    return r;
}

// A text in a box of 300 by 60, without an Image.
Text* Label(const char* name, GameObject* parent, float x, float y, const char* text) {
    auto* t = Box(name, parent, x, y, 300, 60)->gameObject()->AddComponent<Text>();
    t->SetText(text);
    return t;
}

// The test scene "Menu": a front-most button, one under a cover, one in an inactive panel, a name
// field of five characters refusing '#', a probe and two objects sharing a name.
void BuildMenu(Scene&) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    Text* label = Label("Label", canvas, 0, 400, "idle");

    // Play lies 600 units to the left of Cover, which is 400 wide, so nothing overlaps it and its
    // click goes through.
    GameObject* play = Box("Play", canvas, -600, 0, 200, 100)->gameObject();
    play->AddComponent<Image>();
    // The listener holds a Ref and tests it, since a click could come when the label is gone.
    Ref<Text> shown = label;
    play->AddComponent<Button>()->onClick.AddListener([shown] {
        if (shown) shown->SetText("clicked");
    });

    GameObject* under = Box("Under", canvas, 0, 0, 200, 100)->gameObject();
    under->AddComponent<Image>();
    under->AddComponent<Button>();
    // Same position as Under, larger, and created later, so it lies on top and takes the pointer:
    // clicks and drags aimed at Under are refused. It has an Image but no Button, hence "it takes
    // no clicks" when it is the target itself.
    Box("Cover", canvas, 0, 0, 400, 300)->gameObject()->AddComponent<Image>();

    GameObject* panel = Box("Panel", canvas, 600, 0, 300, 300)->gameObject();
    GameObject* hidden = Box("Hidden", panel, 0, 0, 100, 50)->gameObject();
    hidden->AddComponent<Image>();
    hidden->AddComponent<Button>();
    // Switching off the parent makes Hidden inactive although its own flag is untouched; the
    // report therefore names Canvas/Panel as the cause.
    panel->SetActive(false);

    GameObject* field = Box("Name", canvas, -600, -300, 400, 80)->gameObject();
    field->AddComponent<Image>();
    auto* input = field->AddComponent<InputField>();
    input->textComponent = Label("NameText", field, 0, 0, "");
    input->characterLimit = 5;
    // Returning 0 drops the character. Of "wo#rm 123" the field keeps w, o, r, m and the space,
    // and then the limit of 5 stops the digits: "worm " with its space.
    input->onValidateInput = [](const std::string&, int, char32_t c) { return c == U'#' ? char32_t{0} : c; };

    GameObject* probe = Box("Probe", canvas, 600, -300, 300, 200)->gameObject();
    probe->AddComponent<Image>();
    probe->AddComponent<Text>();
    // The Text is added before the Probe because Show writes to it; the call here gives the label
    // its content ahead of the first Update.
    probe->AddComponent<Probe>()->Show();

    // The same name under two parents, so that a lookup by bare name is ambiguous and the report
    // can list both paths.
    Box("Twin", Box("Left", canvas, -900, 500, 10, 10)->gameObject(), 0, 0, 1, 1);
    Box("Twin", Box("Right", canvas, 900, 500, 10, 10)->gameObject(), 0, 0, 1, 1);
}

// A real store in a temporary data folder, and an engine with input and the UI running "Menu".
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The id file and the data folder are in place before the store is opened, so code that
        // looks for them during the test finds this fixed id and not one from the user's own
        // folder.
        WriteFile(tmp / "device-id", "f0123456789abcdef0123456789abcdef0123456\n");
        Platform::SetDataFolder(tmp.path());
        OpenStore();
        // Screen and input get the same size, so that pointer positions and layout agree.
        Screen::SetSize(1920, 1080);
        Input::SetScreenSize(1920, 1080);
        engine.AddSystem(&events);
        SceneManager::Register("Menu", BuildMenu, 1);
        SceneManager::LoadScene("Menu");
    }
    void TearDown() override {
        // Members are destroyed in reverse order, events before engine, so the engine must let go
        // of the pointer here. In the same way the global store pointer is cleared before the
        // store it points to is destroyed.
        engine.RemoveSystem(&events);
        PlayerPrefs::SetInstance(nullptr);
    }
    // Closes the store and opens it again from disk. The reset comes first because a plain
    // assignment would open the second store on the same file while the first was still open. The
    // global pointer is null in between, so it does not point at a destroyed store.
    void OpenStore() {
        PlayerPrefs::SetInstance(nullptr);
        store.reset();
        store = std::make_unique<PlayerPrefs>(tmp / "prefs.db");
        PlayerPrefs::SetInstance(store.get());
    }

    // Runs a script as the app's loop does; the report, or the parse error as the app prints it.
    std::string Run(const std::string& text) {
        // Counts the frames of this run alone, so a script that fails to parse leaves 0.
        frames = 0;
        std::unique_ptr<ScriptRunner> runner;
        try {
            runner = std::make_unique<ScriptRunner>(Script::Parse(text));
        } catch (const ScriptError& e) {
            // The exception text already begins with "failed at line", so with this prefix parse
            // errors and step failures read alike.
            return std::string("script: ") + e.what();
        }
        // The runner acts before each frame and the frame then lets the scene react. The limit of
        // 10000 frames, about 167 s of game time, keeps a script that does not end from hanging
        // the test.
        while (runner->BeforeFrame(engine) == ScriptRunner::Status::Running && frames < 10000) {
            engine.Frame(1.0f / 60);
            ++frames;
        }
        return runner->report();
    }

    // Declared first and so destroyed last: the store's file lies in this folder. Input comes
    // after the engine it refers to.
    TempFolder tmp;
    std::unique_ptr<PlayerPrefs> store;
    Engine engine;
    Input input{engine};
    EventSystem events;
    int frames = 0;
};

TEST_F(ScriptRunnerTest, StepsAgainstTheTestScene) {
    struct Case {
        const char* script;
        const char* report;
        // -1 means not checked. The counts follow from 1/60 s per frame: 0.5 s is 30 frames, one
        // frame and 0.1 s is 7, and 0.25 s and five frames is 20. Parse errors take 0.
        int frames = -1;  // frames the run took, when it matters
    };
    const Case cases[] = {
        {"until-scene Menu 1\nclick Play\nexpect-text Label clicked", "script: ok"},
        {"frames 1\nclick Under", "script: failed at line 2: click Under: it is covered by Canvas/Cover"},
        {"frames 1\nclick Hidden", "script: failed at line 2: click Hidden: it is inactive (Canvas/Panel is off)"},
        {"frames 1\nclick Nobody", "script: failed at line 2: click Nobody: no object named \"Nobody\""},
        {"frames 1\nclick Cover", "script: failed at line 2: click Cover: it takes no clicks"},
        {"frames 1\nexpect-active Twin yes",
         "script: failed at line 2: expect-active Twin yes: the name \"Twin\" is not unique: Canvas/Left/Twin and Canvas/Right/Twin"},
        {"frames 1\nexpect-active Hidden no\nexpect-active Play yes\nuntil-active Play", "script: ok"},
        {"frames 1\nexpect-sprite Probe \"\"", "script: ok"},  // an image without a picture
        {"frames 1\nexpect-sprite Label worm", "script: failed at line 2: expect-sprite Label worm: it shows no sprite"},
        // The scene is never reached: the step gives up after half a second of frames, not before.
        {"until-scene Nowhere 0.5", "script: failed at line 1: until-scene Nowhere 0.5: timed out after 0.5 s: the scene is \"Menu\"", 30},
        {"frames 1\nuntil-text Label clicked 0.1",
         "script: failed at line 2: until-text Label clicked 0.1: timed out after 0.1 s: the text is \"idle\"", 7},
        {"wait 0.25\nframes 5", "script: ok", 20},
        // Typing goes through the field's check ('#' refused) and then its limit of five.
        {"frames 1\nclick Name\ntype \"wo#rm 123\"\nexpect-text Name \"worm \"\nexpect-text NameText \"worm \"", "script: ok"},
        {"frames 1\nclick Name\ntype abc\nkey backspace\nexpect-text Name ab", "script: ok"},
        {"frames 1\ntype abc", "script: failed at line 2: type abc: no input field has focus"},
        {"frames 1\ntap\nkey escape\nexpect-text Probe \"taps=1 esc=1 drag=0,0\"", "script: ok"},
        {"frames 1\ndrag Probe 120 -40\nexpect-text Probe \"taps=0 esc=0 drag=120,-40 ended\"", "script: ok"},
        {"frames 1\ndrag Under 10 0", "script: failed at line 2: drag Under 10 0: it is covered by Canvas/Cover"},
        // A wrong expectation names its line, blank and comment lines counted.
        {"frames 1\n\n# the label\nexpect-text Label \"no pe\"  # wrong",
         "script: failed at line 4: expect-text Label \"no pe\": the text is \"idle\", expected \"no pe\""},
        {"screenshot shot.png", "script: failed at line 1: screenshot shot.png: there is no renderer to take it (this run draws nothing)"},
        // Parse errors name their line, and nothing runs.
        {"frames 1\nclick Play\nwait soon", "script: failed at line 3: wait soon: a wait must be seconds from 0 to 86400, got \"soon\"", 0},
        {"frames 1\nexpect-text Label \"idle", "script: failed at line 2: expect-text Label \"idle: unterminated quote", 0},
        {"frames 1\njump 3", "script: failed at line 2: jump 3: unknown step \"jump\"", 0},
        {"expect-active Play maybe", "script: failed at line 1: expect-active Play maybe: expected yes or no, got \"maybe\"", 0},
        {"set-pref Wealth 3", "script: failed at line 1: set-pref Wealth 3: unknown preference \"Wealth\" (a game key name, or plain:KEY)", 0},
        {"clock 2024-02-30T00:00:00Z", "script: failed at line 1: clock 2024-02-30T00:00:00Z: not a time like 2024-05-01T12:00:00Z: \"2024-02-30T00:00:00Z\"", 0},
    };
    for (const Case& c : cases) {
        SceneManager::LoadScene("Menu");  // a fresh scene for every case
        // Lets the loaded scene come up before the script starts. It is not counted, since Run
        // sets its counter to 0 afterwards.
        engine.Frame(1.0f / 60);
        // The event system outlives the scenes, so focus is cleared by hand; the case that types
        // without a focused field depends on it.
        events.SetFocus(nullptr);
        EXPECT_EQ(Run(c.script), c.report) << c.script;
        if (c.frames >= 0) {
            EXPECT_EQ(frames, c.frames) << c.script;
        }
    }
}

TEST_F(ScriptRunnerTest, PreferencesAreSetThroughTheGameAndCheckedWithoutWriting) {
    // The trailing 3 in IsLevelOpened3 is the level, which the game passes as a separate argument
    // below. The plain: form addresses a key by its bare name.
    EXPECT_EQ(Run("set-pref Lives 4\nset-pref IsLevelOpened3 1\nset-pref plain:volume 7\nset-pref plain:name worm"), "script: ok");
    // The default of 5 differs from the 4 that was set, so a value that did not arrive cannot
    // pass; the same goes for false in the next check.
    EXPECT_EQ(MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::Lives, 5), 4);
    EXPECT_TRUE(MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::IsLevelOpened, false, "3"));
    // A hand-edited value: its checksum no longer matches.
    store->SetString("StoredBalance", "900");
    // Saved and reopened, so that the checks below read what is on disk.
    store->Save();
    OpenStore();
    // The write-ahead log is included because a change can sit there before it reaches the main
    // file.
    const std::string before = ReadFile(tmp / "prefs.db") + ReadFile(tmp / "prefs.db-wal");

    EXPECT_EQ(Run("expect-pref Lives 4\nexpect-pref IsLevelOpened3 1\nexpect-pref plain:volume 7\nexpect-pref plain:name worm"), "script: ok");
    EXPECT_EQ(Run("expect-pref Lives 5"), "script: failed at line 1: expect-pref Lives 5: it is \"4\", expected \"5\"");
    // The name in the script is the game's, the one in the report the key in the store. A missing
    // value is a failure here, not a silent default of 0.
    EXPECT_EQ(Run("expect-pref TotalDeath 0"), "script: failed at line 1: expect-pref TotalDeath 0: StoredTotalDeath is not in the store");
    EXPECT_EQ(Run("expect-pref Balance 900"),
              "script: failed at line 1: expect-pref Balance 900: StoredBalance is \"900\" but its checksum does not match");
    EXPECT_EQ(Run("expect-pref plain:music 1"), "script: failed at line 1: expect-pref plain:music 1: \"music\" is not in the store");

    OpenStore();  // closing saves whatever the checks would have left pending
    // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not two binary
    // files.
    EXPECT_TRUE(ReadFile(tmp / "prefs.db") + ReadFile(tmp / "prefs.db-wal") == before) << "the store's files changed";
    // The failed check on TotalDeath may not have created the key.
    EXPECT_FALSE(store->HasKey("StoredTotalDeath"));
}

// A running clock moves with the unscaled frame time; a stopped one stands where it was.
TEST_F(ScriptRunnerTest, TheClockStandsStillOrRunsWithTheGame) {
    using namespace std::chrono;
    const auto start = *inchworm::ParseIso8601("2024-05-01T12:00:00Z");
    // Seconds the game's clock is ahead of the starting time, fraction included.
    auto seconds = [&] { return duration<double>(engine::WallClock::Now() - start).count(); };
    EXPECT_EQ(Run("clock 2024-05-01T12:00:00Z\nwait 1"), "script: ok");
    // Setting a time also stops the clock: a second of frames goes by and it has not moved.
    EXPECT_NEAR(seconds(), 0, 1e-9);
    EXPECT_EQ(Run("clock 2024-05-01T12:00:00Z\nclock run\nwait 2\nclock stop\nwait 1"), "script: ok");
    // Two seconds running and one stopped leave 2 s. The tolerance is one and a half frames, 0.025
    // s, as the clock starts and stops on frame boundaries.
    EXPECT_NEAR(seconds(), 2, 1.5 / 60);
    EXPECT_EQ(Run("clock nowish"), "script: failed at line 1: clock nowish: not a time like 2024-05-01T12:00:00Z: \"nowish\"");
    // The clock is global, so later tests get the system time back.
    engine::WallClock::UseSystem();
}

TEST(ScriptRunnerClock, ParsesIsoTimes) {
    using namespace std::chrono;
    // Builds the expected UTC time from calendar parts, independently of the parser.
    const auto t = [](int y, unsigned m, unsigned d, int h, int mi, int s) {
        return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{mi} + seconds{s};
    };
    EXPECT_EQ(inchworm::ParseIso8601("2024-05-01T12:30:00Z"), t(2024, 5, 1, 12, 30, 0));
    // The offset is subtracted to reach UTC: 12:30 at +02:00 is 10:30. The next case adds an hour
    // at -01:00 and so crosses from the leap day into 1 March, keeping its half second.
    EXPECT_EQ(inchworm::ParseIso8601("2024-05-01T12:30:00+02:00"), t(2024, 5, 1, 10, 30, 0));
    EXPECT_EQ(inchworm::ParseIso8601("2024-02-29T23:59:59.5-01:00"), t(2024, 3, 1, 0, 59, 59) + milliseconds{500});
    // Covers missing parts, a 29 February in a common year, hour 24, a cut-off offset, trailing
    // text, a time before 1970 and a point without digits.
    for (const char* bad : {"", "2024-05-01", "2024-05-01T12:30", "2023-02-29T00:00:00Z", "2024-05-01T24:00:00Z",
                            "2024-05-01T12:30:00+2", "2024-05-01T12:30:00Zjunk", "1969-12-31T23:59:59Z", "2024-05-01T12:30:00."})
        EXPECT_FALSE(inchworm::ParseIso8601(bad).has_value()) << bad;
}

// The program itself: the same script on the same data folder prints the same every run.
TEST(ScriptRunnerApp, SameScriptSameOutput) {
    TempFolder data;
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = data.path().string();
    o.assetsDir = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    o.script = std::string(INCHWORM_SOURCE_DIR) + "/tests/scripts/smoke.script";
    // The second run starts from the data the first one left, so the script has to hold on a used
    // folder as well as on a fresh one.
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(inchworm::RunApp(o), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "script: ok\n");
    }
    WriteFile(data / "bad.script", "frames 2\nexpect-pref Lives 5\n");
    o.script = (data / "bad.script").string();
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStdout();
        // A failed expectation ends the program with 1 and names its line. Running it twice shows
        // that the failure did not alter the value it reports.
        EXPECT_EQ(inchworm::RunApp(o), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "script: failed at line 2: expect-pref Lives 5: it is \"4\", expected \"5\"\n");
    }
    // A script file that cannot be read also ends with 1, but the message names the path and no
    // line.
    o.script = (data / "missing.script").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(inchworm::RunApp(o), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "script: cannot read " + o.script + "\n");
}

// A script presses Esc, Restart and Map in a level: no life is spent and the booster is refunded.
TEST(ScriptRunnerApp, PauseRestartAndMapSpendNoLife) {
    TempFolder data;
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = data.path().string();
    o.assetsDir = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    o.script = std::string(INCHWORM_SOURCE_DIR) + "/tests/scripts/pause.txt";
    o.settings = {{"ads.fill", "0"}};  // no interstitial over the map
    testing::internal::CaptureStdout();
    EXPECT_EQ(inchworm::RunApp(o), 0);
    // The conditions are checked by steps inside the script; a step that fails would print its
    // line here in place of "ok".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "script: ok\n");
}

}  // namespace
