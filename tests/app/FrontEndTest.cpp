/*
 * Drives the text front end against small scenes built here and the game's own ones, checking the
 * text it prints and its answers to commands. A test opens a scene in the fixture's TestWorld and
 * runs frames, during which the front end prints to out whatever screen has changed; out keeps
 * everything printed, while Screen() gives just the current screen. Run() executes a command and
 * then runs frames so that its effect reaches the screen; tests call Execute() directly where the
 * outcome itself matters. Scenes built here must be registered before they are opened. Lines()
 * goes past the front end and reads the engine afresh.
 */
#include "app/frontend/FrontEnd.h"
#include "app/frontend/ScreenReader.h"
#include "backend/Profile.h"
#include "battle/BattleScene.h"
#include "battle/UIManager.h"
#include "battle/UnitInfo.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/PointerTrigger.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

using frontend::FrontEnd;
using testing::HasSubstr;
using testing::Not;
using testing_support::TestWorld;

// A scene with one of every widget, and a button behind a full-screen panel.
void BuildWidgets(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("Canvas");
    engine::MakeText(root, "Title", "Widgets");
    // The listener writes to the log, so a test can tell a press that reached the button from a
    // command that was merely answered.
    auto& button = engine::MakeButton(root, "Behind", "Behind");
    button.onClick.AddPersistentListener([] { engine::Log::Message("behind pressed"); });
    engine::MakeInput(root, "Password", "Enter password", engine::InputField::ContentType::Password);
    engine::MakeInput(root, "Name", "Your name");
    engine::MakeToggle(root, "Music", "Music", false);
    engine::MakeSlider(root, "Volume", "Volume", 0, 1, 0.5f);
    engine::MakeDropdown(root, "Language", "Language", {"English", "French"});
    engine::MakeBar(root, "Loading", 0.45f);
    engine::Object& overlay = scene.CreateObject("Overlay");
    // The higher sorting order draws this canvas over the first one, which is what makes its panel
    // block Behind.
    overlay.AddComponent<engine::Canvas>().sortingOrder = 10;
    engine::Object& panel = engine::MakePanel(overlay, "Panel");
    // Close is a child of the panel it hides, so one tap removes both and uncovers Behind. The
    // listener holds a handle to the panel rather than a reference to the local variable.
    engine::MakeButton(panel, "Close", "Close")
        .onClick.AddPersistentListener(
            [handle = engine::Handle<engine::Object>(&panel)] { handle->SetActive(false); });
}

// Member order matters: the front end is built on the engine and the stream, so both are declared
// before it and outlive it.
struct FrontEndTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    std::ostringstream out;
    FrontEnd frontEnd{world.engine(), out};

    std::string Screen() { return frontEnd.screen().text; }
    // Returns the outcome as it stood before the two frames. The frames let the game react and the
    // front end read the screen again; a wait the command asks for is not carried out here.
    frontend::Outcome Run(const std::string& command) {
        auto outcome = frontEnd.Execute(command);
        world.engine().RunFrames(2);
        return outcome;
    }
};

TEST_F(FrontEndTest, FirstStartShowsTheConsentOverTheLoginScreen) {
    world.Open("Login");
    world.engine().RunFrames(1);
    // No command has been given yet: the front end prints the first screen by itself as the frames
    // run.
    EXPECT_THAT(out.str(), HasSubstr("Orrindale"));
    EXPECT_THAT(Screen(), HasSubstr("Your privacy"));
    EXPECT_THAT(Screen(), HasSubstr("] Accept"));
    // The consent is drawn after (over) the login screen.
    EXPECT_LT(Screen().find("Orrindale"), Screen().find("Your privacy"));

    // The opened address is looked for in out and not in Screen(), because it is a message printed
    // between screens.
    EXPECT_TRUE(Run("tap Terms of service").ok);
    EXPECT_THAT(out.str(), HasSubstr("(the client opened https://"));
    EXPECT_TRUE(Run("tap Accept").ok);
    // The consent is remembered in the preferences, which is how the pop-up test below starts
    // without it.
    EXPECT_EQ(world.engine().prefs().GetInt("Privacy"), 1);
    EXPECT_THAT(Screen(), Not(HasSubstr("Your privacy")));
    EXPECT_THAT(Screen(), HasSubstr("Orrindale"));
}

TEST_F(FrontEndTest, CommandsReachEveryKindOfWidget) {
    world.engine().scenes().Register("Widgets", BuildWidgets);
    world.Open("Widgets");
    world.engine().RunFrames(1);
    // A copy taken before any command, so the four checks below describe the untouched scene: the
    // bar's fill of 0.45 reads as 45%, and an empty field shows its placeholder in parentheses.
    const std::string screen = Screen();
    EXPECT_THAT(screen, HasSubstr("(blocked) Behind"));
    EXPECT_THAT(screen, HasSubstr("Loading: 45%"));
    EXPECT_THAT(screen, HasSubstr("Password: (Enter password)"));
    EXPECT_THAT(screen, HasSubstr("[ ] Music"));

    // Both halves are needed: the error shows that the player is told why, and the log shows that
    // the button's listener did not run in spite of the refusal.
    auto blocked = Run("tap Behind");
    EXPECT_FALSE(blocked.ok);
    EXPECT_THAT(blocked.error, HasSubstr("behind a panel"));
    EXPECT_FALSE(world.log().Contains("behind pressed"));

    // Close has to come first. The same "tap Behind" that was refused above succeeds once the
    // panel is gone.
    EXPECT_TRUE(Run("tap Close").ok);
    EXPECT_TRUE(Run("tap Behind").ok);
    EXPECT_TRUE(world.log().Contains("behind pressed"));

    // The seven characters typed come back as seven asterisks, so the length is shown but the text
    // is not.
    EXPECT_TRUE(Run("type Password hunter2").ok);
    EXPECT_THAT(Screen(), HasSubstr("Password: \"*******\""));
    EXPECT_THAT(Screen(), Not(HasSubstr("hunter2")));
    EXPECT_TRUE(Run("set Music on").ok);
    EXPECT_THAT(Screen(), HasSubstr("[x] Music"));
    EXPECT_TRUE(Run("set Volume 0.25").ok);
    EXPECT_THAT(Screen(), HasSubstr("Volume <0.25>"));
    // The option is named "French": the command finds it whatever the case of its first letter.
    EXPECT_TRUE(Run("set Language french").ok);
    EXPECT_THAT(Screen(), HasSubstr("Language: French"));
}

// The echo of a script's line: only text typed into a plain field on the screen is shown as typed.
TEST_F(FrontEndTest, TypedTextIsEchoedMaskedUnlessItsTargetIsAPlainField) {
    world.engine().scenes().Register("Widgets", BuildWidgets);
    world.Open("Widgets");
    world.engine().RunFrames(1);
    struct Case {
        const char* command;
        const char* echoed;
    };
    // Where the target cannot be shown to be a plain field, the text is hidden, since it might be
    // a password. The mask is a fixed three asterisks here, so unlike the screen it does not give
    // away the length. A command with no text to hide comes back unchanged.
    const Case cases[] = {
        {"type Password hunter2", "type Password ***"},
        {"type Name ada", "type Name ada"},
        {"type 99 hunter2", "type 99 ***"},           // no such item yet: the field may be on its way
        {"type Nowhere hunter2", "type Nowhere ***"}, // no such label
        {"type Close hunter2", "type Close ***"},     // a button, not a field
        {"type Password", "type Password"},
        {"tap Close", "tap Close"},
    };
    // Masked() only rewrites the line and does not carry it out, so "tap Close" leaves the panel
    // in place and the order of the cases does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(frontEnd.Masked(c.command), c.echoed) << c.command;
}

TEST_F(FrontEndTest, BadCommandsAreAnsweredAndTheRunGoesOn) {
    world.Open("Login");
    world.engine().RunFrames(1);
    // A mix of unknown words, missing arguments, targets that do not exist, widgets of the wrong
    // kind and numbers out of range. "cell 1 2" is well formed, but the login screen has no board.
    const std::string commands[] = {
        "jump",         "tap",     "tap 99",    "tap Nowhere", "type Accept hello",
        "set Accept 3", "wait -1", "wait soon", "cell 1 2",    "cell x"};
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        auto outcome = Run(command);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_FALSE(outcome.quit);
    }
    // The same front end still obeys after ten refusals.
    EXPECT_TRUE(Run("wait 2").ok);
    // Execute() does not wait by itself: it hands the seconds to its caller, just as quit only
    // raises a flag.
    EXPECT_DOUBLE_EQ(frontEnd.Execute("wait 2").waitSeconds, 2.0);
    EXPECT_TRUE(frontEnd.Execute("quit").quit);
    EXPECT_TRUE(Run("# a comment").ok);
}

// A held button hears its press at once and its end after the client has run the seconds given; a
// button that is not held, or is switched off, is refused.
TEST_F(FrontEndTest, HoldPressesRunsAndLetsGo) {
    std::vector<std::string> heard;
    world.engine().scenes().Register("Hold", [&heard](engine::Scene& scene) {
        engine::Object& root = scene.CreateObject("Canvas");
        engine::Button& held = engine::MakeButton(root, "Held", "Confirm");
        // The pointer trigger is what makes a button one that can be held; Plain has none and is
        // refused for that.
        auto& trigger = held.gameObject().AddComponent<engine::PointerTrigger>();
        trigger.onPointerDown.AddPersistentListener([&heard] { heard.push_back("down"); });
        trigger.onPointerUp.AddPersistentListener([&heard] { heard.push_back("up"); });
        engine::MakeButton(root, "Plain", "Plain");
        engine::MakeButton(root, "Off", "Off").interactable = false;
        // This one has a trigger but is switched off, so its refusal can only come from the
        // switch. Its listener would leave "off down" in heard if the press got through.
        engine::Button& offHeld = engine::MakeButton(root, "OffHeld", "Off held");
        offHeld.interactable = false;
        offHeld.gameObject().AddComponent<engine::PointerTrigger>().onPointerDown.AddPersistentListener(
            [&heard] { heard.push_back("off down"); });
    });
    world.Open("Hold");
    world.engine().RunFrames(1);
    frontEnd.Refresh();
    // The test plays the runner's part here: Execute() presses, the caller lets the seconds pass,
    // and afterWait lets go. Until afterWait is called, only "down" has been heard.
    const frontend::Outcome held = frontEnd.Execute("hold Confirm 1.2");
    ASSERT_TRUE(held.ok) << held.error;
    EXPECT_DOUBLE_EQ(held.waitSeconds, 1.2);
    EXPECT_EQ(heard, std::vector<std::string>{"down"});
    // Stops the test if there is no callback, before the next line would call it.
    ASSERT_TRUE(held.afterWait);
    held.afterWait();
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
    // The labels that cannot be held come first, then a missing, a negative and an unreadable
    // time, an unknown label and no arguments at all. None may leave an afterWait behind, or a
    // release would follow a press that never happened.
    for (const char* command : {"hold Plain 1", "hold Off 1", "hold \"Off held\" 1", "hold Confirm",
                                "hold Confirm -1", "hold Confirm soon", "hold Nowhere 1", "hold"}) {
        SCOPED_TRACE(command);
        const frontend::Outcome refused = frontEnd.Execute(command);
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.empty());
        EXPECT_FALSE(refused.afterWait);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
}

TEST_F(FrontEndTest, PopUpIsPrintedOverTheSceneAndClosesWithItsButton) {
    // Set before the scene opens, with the value that Accept stores, so that the consent does not
    // cover the login screen.
    world.engine().prefs().SetInt("Privacy", 1);
    world.Open("Login");
    world.engine().RunFrames(1);
    game::PopupHandler::Instance()->DisplayPopup("Connection time out", {}, true);
    world.engine().RunFrames(1);
    const std::string screen = Screen();
    ASSERT_THAT(screen, HasSubstr("== overlay PopupCanvas =="));
    EXPECT_GT(screen.find("Connection time out"), screen.find("Orrindale")); // topmost last
    EXPECT_THAT(screen, HasSubstr("] OK"));
    EXPECT_THAT(screen, HasSubstr("] Cancel"));
    EXPECT_TRUE(Run("tap OK").ok);
    EXPECT_THAT(Screen(), Not(HasSubstr("Connection time out")));
}

TEST_F(FrontEndTest, PrintsOnlyWhenTheScreenChanges) {
    world.Open("Login");
    // Five frames let the opening screen settle; the thirty after it must add nothing to out.
    // Since out only grows, a larger size after the tap is enough to show a new print.
    world.engine().RunFrames(5);
    const auto printed = out.str();
    world.engine().RunFrames(30);
    EXPECT_EQ(out.str(), printed);
    Run("tap Accept");
    EXPECT_GT(out.str().size(), printed.size());
}

// The lines of the screen as the reader prints them, without their indent.
std::vector<std::string> Lines(engine::Engine& engine) {
    // Takes off one indent of two spaces at most, so headings, which have none, stay whole and a
    // deeper indent would still show.
    std::vector<std::string> lines;
    std::istringstream text(frontend::ReadScreen(engine).text);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.rfind("  ", 0) == 0 ? line.substr(2) : line);
    return lines;
}

// Texts in a row under one parent, as a screen builds them; each case is the screen's one line for them.
TEST_F(FrontEndTest, ANumberIsPrintedWithWhatNamesIt) {
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> texts; // object name, text
        std::vector<std::string> lines;
    };
    // The object names matter as much as the texts. In the row "Three words here", "5", the first
    // text is too long to be a label, so the 5 falls back on its object's name and reads "A: 5".
    const std::vector<Case> cases{
        {"a caption takes the text after it",
         {{"PingCaption", "Latency:"}, {"Ping", "16ms"}},
         {"Latency: 16ms"}},
        {"a caption with nothing after it", {{"TimerCaption", "Turn:"}, {"TimerText", ""}}, {"Turn:"}},
        {"one or two words name the number after them",
         {{"HPLabel", "HP"}, {"HP", "300"}, {"CostLabel", "Magic runes"}, {"Cost", "2"}},
         {"HP: 300", "Magic runes: 2"}},
        {"else the number goes by its object's name",
         {{"Gold", "1000"}, {"Food", "30/30"}},
         {"Gold: 1000", "Food: 30/30"}},
        {"a plain Text by its parent's", {{"Text", "-20"}}, {"Reward: -20"}},
        {"three words or a digit name nothing",
         {{"Note", "Three words here"}, {"A", "5"}, {"Wave", "Wave 2"}, {"B", "7"}},
         {"Three words here", "A: 5", "Wave 2", "B: 7"}},
        {"a text with letters is no number",
         {{"Countdown", "Next: 4M:7S"}, {"Mode", "Stage"}},
         {"Next: 4M:7S", "Stage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case registers its own builder under the same scene name and opens it at once. The
        // captured reference stays valid because cases outlives the loop.
        world.engine().scenes().Register("Texts", [&c](engine::Scene& scene) {
            // The parent is called Reward for the case of the plain Text, whose "-20" must read
            // "Reward: -20".
            engine::Object& parent = scene.CreateObject("Canvas").AddChild("Reward");
            for (const auto& [name, text] : c.texts)
                engine::MakeText(parent, name, text);
        });
        world.Open("Texts");
        // The whole screen is compared, heading included, so a label printed a second time on a
        // line of its own fails as well.
        std::vector<std::string> expected{"== Texts =="};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Lines(world.engine()), expected);
    }
}

// The town's bar and the battle's numbers, as a new player reads them.
TEST_F(FrontEndTest, TheTownBarAndTheBattleInterfaceSayWhatEachNumberIs) {
    world.Open("Login");
    platform::backend::GetUserInventoryResult inventory;
    inventory.VirtualCurrency = {{"GD", 1000}, {"RN", 0}, {"FD", 30}, {"GM", 50}, {"MN", 5}, {"PK", 1}};
    // Only FD and MN get recharge entries, and only Food and Axes are expected below with a slash,
    // as 30/30 and 5/5.
    inventory.VirtualCurrencyRechargeTimes["FD"] = {0, {}, 30};
    inventory.VirtualCurrencyRechargeTimes["MN"] = {0, {}, 5};
    // The profile is filled before the town opens, so the bar has these balances to show.
    game::Profile::UpdateProfileCurreny(inventory);
    world.Open("Town");
    world.engine().RunFrames(2);
    const auto town = Lines(world.engine());
    for (const char* line :
         {"Gold: 1000", "Runes: 0", "Food: 30/30", "Gems: 50", "Axes: 5/5", "Keys: 1", "Tokens: 0"})
        EXPECT_THAT(town, testing::Contains(line));

    world.Open(std::string(game::kStageBattleScene));
    world.engine().RunFrames(2);
    game::UIManager* ui = game::UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    game::BattleUIView& view = ui->view;
    // HP stands in a unit's row, and none is counted on being there yet, so one is made from the
    // template under the allies' parent.
    engine::Object* row =
        world.engine().resources().Instantiate(game::UnitInfo::kTemplate, view.allyUnitParent.Get());
    ASSERT_NE(row, nullptr);
    // Each entry holds a text, the bare value written into it and the line expected for it. The
    // name must come from the screen around the value: "585" alone has to read "Seconds left:
    // 585".
    const std::vector<std::tuple<engine::Text*, const char*, const char*>> numbers{
        {view.profileUIs[0].playerLevel[0].Get(), "0", "Level: 0"},
        {view.profileUIs[0].timerText.Get(), "15", "Turn: 15"},
        {view.gameTimerText.Get(), "585", "Seconds left: 585"},
        {view.gameTurnText.Get(), "19", "Turns left: 19"},
        {view.ping.Get(), "16ms", "Latency: 16ms"},
        {row->GetComponent<game::UnitInfo>()->hp.Get(), "300", "HP: 300"},
    };
    for (const auto& [text, value, line] : numbers) {
        ASSERT_NE(text, nullptr) << line;
        text->text = value;
    }
    // No frame runs between writing the values and reading them, so the battle's own updates
    // cannot overwrite them.
    const auto battle = Lines(world.engine());
    for (const auto& [text, value, line] : numbers)
        EXPECT_THAT(battle, testing::Contains(line));
}

// The front end reads the screen again only when its watch sees a change. Whatever the game changes,
// through a setter or by writing a widget's field, the screen it keeps is the one a full reading gives.
TEST_F(FrontEndTest, TheScreenKeptBetweenReadingsIsTheOneAFullReadingGives) {
    world.engine().scenes().Register("Widgets", BuildWidgets);
    world.Open("Widgets");
    world.engine().RunFrames(1);
    engine::Scene& scene = world.engine().scenes().activeScene();
    engine::Object& root = *scene.FindRoot("Canvas");
    engine::Object& overlay = *scene.FindRoot("Overlay");
    // The second argument is a null pointer whose only use is its type, from which T is deduced.
    // The path is tried under the first canvas and then under the overlay; a path found in neither
    // gives null, which the assertion below catches.
    const auto component = [&](const char* path, auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        engine::Object* object = root.Find(path) ? root.Find(path) : overlay.Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    };
    auto* title = component("Title", static_cast<engine::Text*>(nullptr));
    auto* behind = component("Behind", static_cast<engine::Button*>(nullptr));
    auto* bar = component("Loading", static_cast<engine::Image*>(nullptr));
    auto* slider = component("Volume", static_cast<engine::Slider*>(nullptr));
    auto* dropdown = component("Language", static_cast<engine::Dropdown*>(nullptr));
    auto* name = component("Name", static_cast<engine::InputField*>(nullptr));
    auto* panel = component("Panel", static_cast<engine::Image*>(nullptr));
    auto* musicLabel = component("Music/Label", static_cast<engine::Text*>(nullptr));
    ASSERT_TRUE(title && behind && bar && slider && dropdown && name && panel && musicLabel);
    // A label still names its widget when its object is switched off, and the walk passes it by.
    musicLabel->gameObject().SetActive(false);
    // Added before the frame that follows, so that the group's arrival is not taken for the first
    // change.
    engine::CanvasGroup* group = &root.AddComponent<engine::CanvasGroup>();
    world.engine().RunFrames(1);

    struct Change {
        const char* label;
        std::function<void()> apply;
    };
    // The changes pile up on one scene, so their order counts. The fade in is a change only
    // because the fade out came just before it, and the dropdown is destroyed last, after the
    // entry that writes its option.
    const Change changes[] = {
        {"a text", [&] { title->text = "Gadgets"; }},
        {"a button's label",
         [&] { root.Find("Behind/Text")->GetComponent<engine::Text>()->text = "Behind it"; }},
        {"a button switched off", [&] { behind->interactable = false; }},
        {"a bar's fill written", [&] { bar->fillAmount = 0.9f; }},
        {"a bar's fill set", [&] { bar->SetFillAmount(0.25f); }},
        {"a slider's range", [&] { slider->minValue = -1; }},
        {"a slider's value", [&] { slider->SetValue(0.75f); }},
        {"a dropdown's option", [&] { dropdown->options[1].text = "Francais"; }},
        {"a field's placeholder", [&] { name->placeholder = "Your full name"; }},
        {"a field typed into", [&] { name->SetText("Aldric"); }},
        {"a panel that no longer takes taps", [&] { panel->raycastTarget = false; }},
        {"a canvas drawn first", [&] { overlay.GetComponent<engine::Canvas>()->sortingOrder = -1; }},
        {"a label the walk does not reach", [&] { musicLabel->text = "Sound"; }},
        {"an object renamed", [&] { bar->gameObject().SetName("Progress"); }},
        {"a canvas group faded out", [&] { group->alpha = 0; }},
        {"a canvas group faded in", [&] { group->alpha = 1; }},
        {"a canvas group that locks", [&] { group->interactable = false; }},
        {"a widget destroyed", [&] { engine::Destroy(dropdown->gameObject()); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        const std::string before = Screen();
        change.apply();
        world.engine().RunFrames(1);
        // Without a visible difference the next check would prove nothing, as a watch that missed
        // the change could still hold a matching screen.
        EXPECT_NE(Screen(), before);
        // The kept screen is compared with a fresh reading; a change the watch overlooked would
        // leave the old text here.
        EXPECT_EQ(Screen(), frontend::ReadScreen(world.engine()).text);
        EXPECT_THAT(out.str(), HasSubstr(Screen()));
    }
    // And a frame that changes nothing keeps the screen.
    const std::string printed = out.str();
    world.engine().RunFrames(3);
    EXPECT_EQ(out.str(), printed);
}

} // namespace
