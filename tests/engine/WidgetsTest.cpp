/*
 * Drives the UI widgets through their public calls and checks the stored value, the events raised
 * and their order. The shared fixture builds a world with one root object and a log of strings:
 * listeners append to the log, and Take() empties it between steps, so each check covers only what
 * happened since the last one. Widgets that carry numbers gather their events in local vectors
 * instead. Most value tests mix repeated, out-of-range and silent sets, since an event is expected
 * only when the stored value really changes. Tests that destroy objects or load a scene run frames
 * before they look at the outcome.
 */
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "engine/UiEvent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Button;
using engine::CanvasGroup;
using engine::Dropdown;
using engine::EventToken;
using engine::InputField;
using engine::Object;
using engine::Slider;
using engine::Toggle;
using engine::ToggleGroup;
using engine::UiEvent;
using testing_support::TestWorld;
using Calls = std::vector<std::string>;

// Members are initialised in declaration order, so world has to stay first: engine is taken from
// it, and root is created once it is up.
struct WidgetTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    Object& root = Object::Create("Root");
    Calls calls;

    // Hands over the log and leaves an empty one, so a second Take() straight after returns
    // nothing.
    Calls Take() { return std::exchange(calls, {}); }
    std::function<void()> Record(std::string name) {
        // The name is copied into the lambda, but the log is reached through the fixture pointer,
        // so the listener may only run while the fixture exists.
        return [this, name] { calls.push_back(name); };
    }
};

// A screen's controller listening with one of its methods.
class Listener : public engine::Behaviour {
public:
    // Must be set before the first OnClick, which dereferences it without a check.
    Calls* calls = nullptr;
    void OnClick() { calls->push_back("listener"); }
};

// --- UiEvent ---------------------------------------------------------------------------------------

using UiEventTest = WidgetTest;

// Registration alternates between the two kinds on purpose: persistent listeners still run first,
// and each kind keeps its own order.
TEST_F(UiEventTest, PersistentListenersRunFirstAndSurviveRemoveAll) {
    UiEvent<> event;
    event.AddListener(Record("code1"));
    event.AddPersistentListener(Record("scene1"));
    event.AddListener(Record("code2"));
    event.AddPersistentListener(Record("scene2"));
    EXPECT_EQ(event.persistentCount(), 2u);
    EXPECT_EQ(event.listenerCount(), 2u);

    event.Invoke();
    EXPECT_EQ(Take(), (Calls{"scene1", "scene2", "code1", "code2"}));

    event.RemoveAllListeners();
    EXPECT_EQ(event.persistentCount(), 2u);
    EXPECT_EQ(event.listenerCount(), 0u);
    event.Invoke();
    EXPECT_EQ(Take(), (Calls{"scene1", "scene2"}));
}

TEST_F(UiEventTest, RemoveListenerTakesCodeListenersOnly) {
    UiEvent<> event;
    // Both kinds of listener hand out a token, but RemoveListener refuses this one and returns
    // false, leaving the listener in place.
    const EventToken wired = event.AddPersistentListener(Record("scene"));
    const EventToken added = event.AddListener(Record("code"));
    Listener& listener = root.AddComponent<Listener>();
    listener.calls = &calls;
    event.AddListener(&listener, &Listener::OnClick);

    EXPECT_FALSE(event.RemoveListener(wired));
    EXPECT_TRUE(event.RemoveListener(added));
    // The token is spent after the first removal, so using it again reports false instead of
    // taking out another listener.
    EXPECT_FALSE(event.RemoveListener(added));
    event.Invoke();
    EXPECT_EQ(Take(), (Calls{"scene", "listener"}));

    // A listener added as an object and a method needs no token; the same pair finds it again.
    EXPECT_TRUE(event.RemoveListener(&listener, &Listener::OnClick));
    event.Invoke();
    EXPECT_EQ(Take(), (Calls{"scene"}));

    // Removing all after some went one by one takes the rest and nothing the scene wired.
    event.AddListener(Record("again"));
    event.RemoveAllListeners();
    // The second call runs on an empty list and must change nothing.
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_EQ(Take(), (Calls{"scene"}));
    EXPECT_EQ(event.listenerCount(), 0u);
}

TEST_F(UiEventTest, ListenerRemovedDuringInvokeIsNotCalledAndOneOfADestroyedOwnerIsSkipped) {
    UiEvent<int> event;
    // Declared before the lambda that captures it by reference and filled in afterwards. That
    // works because the lambda reads it only when the event is invoked.
    EventToken later;
    event.AddPersistentListener([&](int) {
        calls.push_back("scene");
        // The persistent listener runs first, so the removal happens in the middle of Invoke,
        // before the turn of the other one. Going through a list fixed at the start without
        // checking it again would still log "later".
        event.RemoveListener(later);
    });
    later = event.AddListener([&](int) { calls.push_back("later"); });
    event.Invoke(1);
    EXPECT_EQ(Take(), (Calls{"scene"}));

    Object& screen = root.AddChild("Screen");
    Listener& listener = screen.AddComponent<Listener>();
    listener.calls = &calls;
    UiEvent<> click;
    click.AddListener(&listener, &Listener::OnClick);
    // Nobody removes the listener from click, so the event itself has to notice that the owner is
    // gone. Calling OnClick on the destroyed component would touch freed memory.
    engine::Destroy(screen);
    engine.RunFrames(1);
    click.Invoke();
    EXPECT_EQ(Take(), Calls{});
}

// --- Button and CanvasGroup ------------------------------------------------------------------------

using ButtonTest = WidgetTest;

TEST_F(ButtonTest, ClickInvokesTheListenersAndKeepsTheWiredOnesAcrossRemoveAll) {
    Button& button = engine::MakeButton(root, "Ok", "OK");
    button.onClick.AddPersistentListener(Record("wired"));
    button.onClick.AddListener(Record("code"));

    // Click() returns whether the button accepted the click, which the locked cases below rely on.
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(Take(), (Calls{"wired", "code"}));

    button.onClick.RemoveAllListeners();
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(Take(), (Calls{"wired"}));
}

struct LockCase {
    const char* name;
    // Gets both objects so that a case can lock the button itself, its panel or, through the
    // panel's parent, the root.
    std::function<void(Object& panel, Button& button)> lock;
};
// GoogleTest prints the parameter of a failing case with this operator; without it the output
// would be the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LockCase& c) {
    return out << c.name;
}

class ButtonLockTest : public WidgetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ButtonLockTest, ClickOnALockedButtonDoesNothing) {
    Object& panel = root.AddChild("Panel");
    Button& button = engine::MakeButton(panel, "Ok", "OK");
    button.onClick.AddPersistentListener(Record("wired"));
    button.onClick.AddListener(Record("code"));
    // Checked before the lock is applied, so that the false below can only come from the lock.
    ASSERT_TRUE(button.IsInteractable());

    GetParam().lock(panel, button);
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_FALSE(button.Click());
    EXPECT_EQ(Take(), Calls{});
}

// Each case uses one way to lock, at the button or one or two levels above it. The last lambda
// turns the case name into the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonLockTest,
    ::testing::Values(
        LockCase{"NotInteractable", [](Object&, Button& b) { b.interactable = false; }},
        LockCase{"Disabled", [](Object&, Button& b) { b.SetEnabled(false); }},
        LockCase{"ObjectInactive", [](Object&, Button& b) { b.gameObject().SetActive(false); }},
        LockCase{"ParentInactive", [](Object& p, Button&) { p.SetActive(false); }},
        LockCase{"GroupOnParent",
                 [](Object& p, Button&) { p.AddComponent<CanvasGroup>().interactable = false; }},
        LockCase{"GroupOnGrandparent",
                 [](Object& p, Button&) { p.parent()->AddComponent<CanvasGroup>().interactable = false; }},
        LockCase{
            "GroupOnItself",
            [](Object&, Button& b) { b.gameObject().AddComponent<CanvasGroup>().interactable = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, OnlyEnabledGroupsCountAndAnInteractableGroupDoesNotUnlockALockedOne) {
    Object& panel = root.AddChild("Panel");
    Object& inner = panel.AddChild("Inner");
    Button& button = engine::MakeButton(inner, "Ok", "OK");

    CanvasGroup& outer = panel.AddComponent<CanvasGroup>();
    inner.AddComponent<CanvasGroup>(); // interactable, but the outer one still decides
    outer.interactable = false;
    EXPECT_FALSE(button.IsInteractable());
    // A disabled group drops out of the decision although its interactable is still false. What
    // remains is the inner group, which allows clicks.
    outer.SetEnabled(false);
    EXPECT_TRUE(button.IsInteractable());
}

// The group sits two levels above the label, with a plain row in between, so looking only at the
// direct parent would miss it.
TEST_F(ButtonTest, GroupsVisibleAndBlockRaycastsLookAtEveryAncestor) {
    Object& panel = root.AddChild("Panel");
    Object& row = panel.AddChild("Row");
    Object& label = row.AddChild("Label");
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    EXPECT_TRUE(engine::GroupsVisible(label));
    EXPECT_TRUE(engine::GroupsBlockRaycasts(label));

    group.alpha = 0;
    group.blocksRaycasts = false;
    EXPECT_FALSE(engine::GroupsVisible(label));
    EXPECT_FALSE(engine::GroupsBlockRaycasts(label));
    // A group acts on its own object and what lies below it; the root above stays visible.
    EXPECT_TRUE(engine::GroupsVisible(root));

    // Even an alpha of 0.01 counts as visible, so a faint group is not treated as a hidden one.
    group.alpha = 0.01f;
    EXPECT_TRUE(engine::GroupsVisible(label));
}

// --- Toggle and ToggleGroup ------------------------------------------------------------------------

struct ToggleTest : WidgetTest {
    // Toggles are children of the same root but do not join this group until SetGroup is called.
    ToggleGroup& group = root.AddComponent<ToggleGroup>();

    Toggle& Make(const std::string& name, bool isOn) {
        Toggle& toggle = engine::MakeToggle(root, name, name, isOn);
        // Attached after the toggle is built, so the initial state is not logged, only later
        // changes.
        toggle.onValueChanged.AddListener(
            [this, name](bool on) { calls.push_back(name + (on ? ".on" : ".off")); });
        return toggle;
    }
};

TEST_F(ToggleTest, RaisesOncePerActualChangeAndNeverWithoutNotify) {
    Toggle& toggle = Make("A", false);
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    EXPECT_EQ(Take(), (Calls{"A.on"}));

    // The state changes from on to off with no event, which is why the next click turns it on
    // again.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(Take(), Calls{});

    EXPECT_TRUE(toggle.Click());
    EXPECT_TRUE(toggle.Click());
    EXPECT_EQ(Take(), (Calls{"A.on", "A.off"}));

    toggle.interactable = false;
    EXPECT_FALSE(toggle.Click());
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ToggleTest, TurningOneOnTurnsTheOthersOffEachRaisingOnce) {
    Toggle& a = Make("A", true);
    Toggle& b = Make("B", false);
    Toggle& c = Make("C", false);
    for (Toggle* t : {&a, &b, &c})
        t->SetGroup(&group);
    // B and C join while off, so A keeps its place as the active one.
    EXPECT_EQ(group.ActiveToggle(), &a);

    b.SetIsOn(true);
    // The one going off raises first, so B's listeners see the group as it now is.
    EXPECT_EQ(Take(), (Calls{"A.off", "B.on"}));
    EXPECT_FALSE(a.isOn());
    EXPECT_FALSE(c.isOn());
    EXPECT_EQ(group.ActiveToggle(), &b);

    // Skipping the notification does not skip the group rule: B is turned off too, and its change
    // is silent as well.
    c.SetIsOnWithoutNotify(true);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(group.ActiveToggle(), &c);
}

TEST_F(ToggleTest, TheOnlyToggleOnStaysOnUnlessTheGroupAllowsSwitchOff) {
    Toggle& a = Make("A", true);
    Toggle& b = Make("B", false);
    a.SetGroup(&group);
    b.SetGroup(&group);

    // The click is accepted, so it returns true although A stays on. The return value tells
    // whether the toggle took the click, not whether its state changed.
    EXPECT_TRUE(a.Click());
    a.SetIsOn(false);
    EXPECT_TRUE(a.isOn());
    EXPECT_EQ(Take(), Calls{});

    // With this set, the group may have no active toggle, and the same click now turns A off and
    // raises.
    group.allowSwitchOff = true;
    EXPECT_TRUE(a.Click());
    EXPECT_FALSE(a.isOn());
    EXPECT_EQ(group.ActiveToggle(), nullptr);
    EXPECT_EQ(Take(), (Calls{"A.off"}));
}

TEST_F(ToggleTest, JoiningWhileOnTurnsTheOthersOffAndADestroyedMemberLeaves) {
    Toggle& a = Make("A", true);
    Toggle& b = Make("B", true);
    a.SetGroup(&group);
    b.SetGroup(&group);
    // The toggle that joins last while on wins. A goes off and raises; B was on already, so it
    // raises nothing.
    EXPECT_EQ(Take(), (Calls{"A.off"}));
    EXPECT_EQ(group.ActiveToggle(), &b);

    engine::Destroy(b.gameObject());
    // The destroyed toggle must be gone from the group after this frame, or ActiveToggle() would
    // return a dangling pointer.
    engine.RunFrames(1);
    EXPECT_EQ(group.ActiveToggle(), nullptr);
    ASSERT_EQ(group.toggles(), std::vector<Toggle*>{&a});
    // A is now the only member, so turning it on touches nothing else.
    a.SetIsOn(true);
    EXPECT_EQ(Take(), (Calls{"A.on"}));
}

// --- Slider ----------------------------------------------------------------------------------------

struct SliderCase {
    const char* name;
    float min, max;
    bool wholeNumbers;
    float set;
    // The value expected in the slider after set has been limited to min and max and, with
    // wholeNumbers, rounded.
    float expected;
};
std::ostream& operator<<(std::ostream& out, const SliderCase& c) {
    return out << c.name;
}

class SliderValueTest : public WidgetTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValueTest, StoresTheClampedRoundedValue) {
    const SliderCase& c = GetParam();
    Slider& slider = engine::MakeSlider(root, "S", "Volume", c.min, c.max, c.min);
    // Switched on before SetValue, because that is the call whose rounding is under test.
    slider.wholeNumbers = c.wholeNumbers;
    slider.SetValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.expected);
}

// Rounding goes to the nearest whole number, with 3.5 going up to 4 and 3.49 down to 3. The result
// must stay in range: 12.7 ends at 10, not 13. NaN compares false with both ends, so a plain clamp
// would let it through; here it becomes the low end, 1.
INSTANTIATE_TEST_SUITE_P(
    Slider, SliderValueTest,
    ::testing::Values(SliderCase{"Inside", 0, 1, false, 0.25f, 0.25f},
                      SliderCase{"BelowMin", 0, 1, false, -3, 0}, SliderCase{"AboveMax", 2, 8, false, 9, 8},
                      SliderCase{"RoundsUp", 0, 10, true, 3.5f, 4},
                      SliderCase{"RoundsDown", 0, 10, true, 3.49f, 3},
                      SliderCase{"RoundsWithinRange", 0, 10, true, 12.7f, 10},
                      SliderCase{"NaNIsLowEnd", 1, 5, false, std::numeric_limits<float>::quiet_NaN(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

using SliderTest = WidgetTest;

TEST_F(SliderTest, RaisesOncePerStoredChange) {
    Slider& slider = engine::MakeSlider(root, "S", "Volume", 0, 10, 5);
    std::vector<float> heard;
    slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    slider.SetValue(7);
    slider.SetValue(7);
    slider.SetValue(10);
    slider.SetValue(25); // clamps to the value it already has
    // Silent, and it leaves 2 as the starting point for the range changes below.
    slider.SetValueWithoutNotify(2);
    EXPECT_FLOAT_EQ(slider.value(), 2);
    // Of the five sets only the first 7 and the 10 are heard: the second 7 and the clamped 25
    // change nothing, and the 2 is silent.
    EXPECT_EQ(heard, (std::vector<float>{7, 10}));
    heard.clear();

    slider.SetRange(0, 20); // the value fits: nothing moves
    EXPECT_TRUE(heard.empty());
    // The old value 2 is now below the range, so it moves up to 4. This counts as a real change
    // and raises once.
    slider.SetRange(4, 20);
    EXPECT_FLOAT_EQ(slider.value(), 4);
    EXPECT_EQ(heard, (std::vector<float>{4}));
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);
    // Halfway through the range of 4 to 20 is 4 + 0.5 * 16 = 12.
    slider.SetNormalizedValue(0.5f);
    EXPECT_FLOAT_EQ(slider.value(), 12);
}

TEST_F(SliderTest, BuiltWithARangeAndNoValueStartsInsideIt) {
    Slider& slider = root.AddChild("S").AddComponent<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 0);

    engine.scenes().Register("Settings", [](engine::Scene&) {
        Slider& built = Object::Create("Volume").AddComponent<Slider>();
        // The limits are written straight to the fields, after the component exists and without
        // SetRange, so the value is not corrected at this point by a call that knows the new
        // range.
        built.minValue = 3;
        built.maxValue = 9;
    });
    engine.scenes().LoadScene("Settings");
    // Frames run before the lookup so that the scene is active and the slider has moved its value
    // from 0 up to the low end, 3.
    engine.RunFrames(2);
    Object* volume = engine.scenes().activeScene().FindRoot("Volume");
    // Ends the test if the scene did not come up, since the next line dereferences the pointer.
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->GetComponent<Slider>()->value(), 3);
}

// --- Dropdown --------------------------------------------------------------------------------------

using DropdownTest = WidgetTest;

TEST_F(DropdownTest, ClampsToItsOptionsAndRaisesOncePerChange) {
    Dropdown& dropdown =
        engine::MakeDropdown(root, "Language", "Language", {"English", "Français", "Deutsch"});
    std::vector<int> heard;
    dropdown.onValueChanged.AddListener([&](int v) { heard.push_back(v); });
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(dropdown.captionText(), "English");

    dropdown.SetValue(2);
    dropdown.SetValue(2);
    dropdown.SetValue(9); // clamps to 2: no change
    // Clamps to 0, which differs from the current 2, so this one raises.
    dropdown.SetValue(-1);
    dropdown.SetValueWithoutNotify(1);
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
    EXPECT_EQ(dropdown.captionText(), "Français");

    // The value falls from 1 to 0 without an event: the final list of heard values has no extra 0
    // between the 0 and the 1.
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(dropdown.captionText(), "");
    // With no options there is no valid index to clamp to, so the value stays 0 and nothing is
    // raised.
    dropdown.SetValue(3);
    EXPECT_EQ(dropdown.value(), 0);
    dropdown.AddOptions({"Low", "High"});
    dropdown.SetValue(1);
    EXPECT_EQ(dropdown.captionText(), "High");
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 1}));
}

// --- InputField ------------------------------------------------------------------------------------

using InputFieldTest = WidgetTest;

TEST_F(InputFieldTest, PasswordShowsOneStarPerCharacterAndSwitchesToClearText) {
    InputField& field = engine::MakeInput(root, "Password", "Password", InputField::ContentType::Password);
    field.SetText("pässwörd"); // 8 characters, 10 bytes
    EXPECT_EQ(field.displayedText(), "********");
    // Only the display is masked; text() still returns what was entered.
    EXPECT_EQ(field.text(), "pässwörd");

    // The type can change in either direction without setting the text again, because the display
    // follows from the stored text.
    field.SetContentType(InputField::ContentType::Standard);
    EXPECT_EQ(field.displayedText(), "pässwörd");
    field.SetContentType(InputField::ContentType::Password);
    EXPECT_EQ(field.displayedText(), "********");
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersAndNeverSplitsOne) {
    InputField& field = engine::MakeInput(root, "Name", "Name");
    field.characterLimit = 3;
    // The é takes two bytes in UTF-8, so cutting at 3 bytes would give "hé" instead of "hél".
    field.SetText("héllo");
    EXPECT_EQ(field.text(), "hél");
    // These characters take three bytes each; a limit counted in bytes would keep one of them
    // instead of three.
    field.SetText("日本語です");
    EXPECT_EQ(field.text(), "日本語");
    field.SetText("ab");
    EXPECT_EQ(field.text(), "ab");
    // Zero means no limit, not an empty field.
    field.characterLimit = 0;
    field.SetText("no limit at all");
    EXPECT_EQ(field.text(), "no limit at all");
}

TEST_F(InputFieldTest, IntegerFieldKeepsDigitsAndOneLeadingMinus) {
    InputField& field = engine::MakeInput(root, "Amount", "Amount", InputField::ContentType::IntegerNumber);
    // A minus counts as leading if nothing has been kept before it, whatever was dropped: "abc-5"
    // gives "-5", while "1-2" loses its minus and gives "12". A second minus goes too, as does the
    // decimal point, so "4.5" becomes "45". Text with no digits ends up empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"123", "123"},  {"-42", "-42"}, {"12a3", "123"}, {"1-2", "12"}, {"--5", "-5"},
        {"abc-5", "-5"}, {"é9", "9"},    {"4.5", "45"},   {"x", ""},
    };
    for (const auto& [typed, kept] : cases) {
        field.SetText(typed);
        EXPECT_EQ(field.text(), kept) << typed;
    }
    // The minus takes up one of the two allowed characters, so "-123" is cut to "-1".
    field.characterLimit = 2;
    field.SetText("-123");
    EXPECT_EQ(field.text(), "-1");
}

TEST_F(InputFieldTest, RaisesOncePerChangeAndTypeSubmitsUnlessLocked) {
    InputField& field = engine::MakeInput(root, "Amount", "Amount", InputField::ContentType::IntegerNumber);
    Calls ended;
    field.onValueChanged.AddListener([&](const std::string& t) { calls.push_back(t); });
    field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    field.SetText("12");
    field.SetText("1x2"); // filters to the same text
    // Sets 7 silently, so that typing 30 next is a real change.
    field.SetTextWithoutNotify("7");
    EXPECT_EQ(Take(), (Calls{"12"}));

    // Type() acts as a complete entry by the user: it sets the text, which raises onValueChanged,
    // and then raises onEndEdit with the same text.
    EXPECT_TRUE(field.Type("30"));
    EXPECT_EQ(Take(), (Calls{"30"}));
    EXPECT_EQ(ended, (Calls{"30"}));

    field.interactable = false;
    // A locked field rejects the entry as a whole, with no change of text and no onEndEdit.
    EXPECT_FALSE(field.Type("99"));
    EXPECT_EQ(field.text(), "30");
    EXPECT_EQ(ended, (Calls{"30"}));
}

TEST_F(InputFieldTest, ListenerThatClearsTheFieldDoesNotChangeWhatLaterListenersGet) {
    InputField& chat = engine::MakeInput(root, "Chat", "Say something");
    Calls sent;
    // Registered as persistent so that it runs before the code listener and empties the field in
    // the middle of the event. The second listener must still get "hello", so the argument can't
    // be a reference to the field's live text.
    chat.onEndEdit.AddPersistentListener([&](const std::string&) { chat.SetText(""); });
    chat.onEndEdit.AddListener([&](const std::string& t) { sent.push_back(t); });
    chat.Type("hello");
    EXPECT_EQ(sent, (Calls{"hello"}));
    EXPECT_EQ(chat.text(), "");
}

// --- ScrollRect, Image ------------------------------------------------------------------------------

TEST_F(WidgetTest, ScrollRectClampsAndRaisesOnlyOnChange) {
    auto& scroll = root.AddChild("List").AddComponent<engine::ScrollRect>();
    std::vector<engine::Vector2> heard;
    scroll.onValueChanged.AddListener([&](engine::Vector2 p) { heard.push_back(p); });

    // The list already starts at this position, so nothing is raised.
    scroll.SetNormalizedPosition({0, 1});
    scroll.SetNormalizedPosition({0.5f, 2});
    // Clamps to 0 and keeps x at 0.5. The next call asks for 0 again and raises nothing, which
    // leaves two events in all.
    scroll.SetVerticalNormalizedPosition(-1);
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_EQ(heard, (std::vector<engine::Vector2>{{0.5f, 1}, {0.5f, 0}}));
}

TEST_F(WidgetTest, FillAmountIsClampedToUnit) {
    engine::Image& bar = engine::MakeBar(root, "Hp", 1.5f);
    EXPECT_EQ(bar.type, engine::Image::Type::Filled);
    EXPECT_FLOAT_EQ(bar.fillAmount, 1);
    // Negative amounts and NaN both end at 0, so the bar never holds a fill that can't be drawn.
    const std::vector<std::pair<float, float>> cases = {{0.4f, 0.4f}, {-0.1f, 0.0f}, {std::nanf(""), 0.0f}};
    for (auto [set, expected] : cases) {
        bar.SetFillAmount(set);
        EXPECT_FLOAT_EQ(bar.fillAmount, expected);
    }
}

// --- UiBuild ---------------------------------------------------------------------------------------

using UiBuildTest = WidgetTest;

TEST_F(UiBuildTest, MakesNamedChildrenWithLabelsTheFrontEndCanRead) {
    Object& panel = engine::MakePanel(root, "LoginPanel");
    ASSERT_NE(panel.GetComponent<engine::Image>(), nullptr);
    EXPECT_TRUE(panel.GetComponent<engine::Image>()->fullScreen);
    // Panels fill the screen by default; passing false turns that off for smaller areas.
    EXPECT_FALSE(engine::MakePanel(root, "Strip", false).GetComponent<engine::Image>()->fullScreen);

    Button& login = engine::MakeButton(panel, "LoginButton", "Log in");
    Toggle& remember = engine::MakeToggle(panel, "Remember", "Remember me", true);
    Slider& volume = engine::MakeSlider(panel, "Volume", "Music", 0, 100, 80);
    Dropdown& language = engine::MakeDropdown(panel, "Language", "Language", {"English"});
    engine::Text& title = engine::MakeText(panel, "Title", "Welcome");
    engine::Image& logo = engine::MakeImage(panel, "Logo", "logo_main");
    InputField& name = engine::MakeInput(panel, "Name", "Your name");

    // The button's label is a separate Text object below it, which LabelOf reads when given the
    // button's own object.
    EXPECT_EQ(panel.Find("LoginButton/Text")->GetComponent<engine::Text>()->text, "Log in");
    EXPECT_EQ(engine::LabelOf(login.gameObject()), "Log in");
    EXPECT_EQ(engine::LabelOf(remember.gameObject()), "Remember me");
    EXPECT_EQ(engine::LabelOf(volume.gameObject()), "Music");
    EXPECT_EQ(engine::LabelOf(language.gameObject()), "Language");
    EXPECT_EQ(engine::LabelOf(name.gameObject()), "Name"); // no label child: the object name
    EXPECT_TRUE(remember.isOn());
    EXPECT_FLOAT_EQ(volume.value(), 80);
    EXPECT_EQ(title.text, "Welcome");
    EXPECT_EQ(logo.sprite, "logo_main");
    EXPECT_EQ(name.placeholder, "Your name");
    // The input component sits on the named child itself, not on an object nested inside it, so
    // finding the name leads straight to the field.
    EXPECT_EQ(&name.gameObject(), panel.Find("Name"));
}

} // namespace
