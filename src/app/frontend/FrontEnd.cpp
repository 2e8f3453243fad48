/*
 * Lets a player work the client by text commands. Refresh reads the screen into numbered items and
 * prints it when its text has changed; Execute refreshes first, splits the line into a verb and
 * its argument, and passes it to the verb's method. Those that act on a widget look it up with
 * Find and let Usable refuse it before touching it. Nothing here advances the engine: an Outcome
 * carries the seconds to run and what to do afterwards back to the caller, which runs the frames.
 */
#include "app/frontend/FrontEnd.h"

#include "app/frontend/BoardReader.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/PointerTrigger.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

namespace frontend {

namespace {

// One day, 86400 seconds: the upper limit for both wait and hold, and the number their error
// messages print.
constexpr double kLongestWait = 24 * 60 * 60;

std::string_view Trim(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which bytes of non-ASCII text
    // can be where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The first word (or a "quoted label") and the rest, trimmed.
std::pair<std::string_view, std::string_view> Split(std::string_view text) {
    // Both parts are views into the caller's text and hold only as long as it does. For example,
    // "Log in" 1.5 with the quotes gives Log in and 1.5. Without a closing quote the text is split
    // at the first space or tab, and the opening quote stays part of the word.
    text = Trim(text);
    if (!text.empty() && text.front() == '"') {
        const auto close = text.find('"', 1);
        if (close != std::string_view::npos)
            return {text.substr(1, close - 1), Trim(text.substr(close + 1))};
    }
    const auto space = text.find_first_of(" \t");
    if (space == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, space), Trim(text.substr(space + 1))};
}

bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because equal reads as many characters from b as a has. Case is
    // folded byte by byte, so letters of several bytes are not folded as letters.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <class T> bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12a", an empty text and, for an int, "1.5" all fail. For
    // floating types from_chars also accepts "inf" and "nan", so the callers check isfinite
    // themselves.
    return error == std::errc() && at == end;
}

Outcome Fail(std::string message) {
    return {false, std::move(message)};
}

const char* KindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Button:
        return "button";
    case ItemKind::Toggle:
        return "toggle";
    case ItemKind::Slider:
        return "slider";
    case ItemKind::Dropdown:
        return "dropdown";
    case ItemKind::Input:
        return "input";
    }
    return "widget";
}

// Shown by help and added to the error for an unknown verb; a verb added to Execute needs its
// entry here too.
const char* kHelp =
    "commands: tap N|LABEL, type N TEXT, set N VALUE, hold N|LABEL SECONDS, cell ROW COL, wait SECONDS, "
    "back, screen, help, quit";

} // namespace

FrontEnd::FrontEnd(engine::Engine& engine, std::ostream& out, bool readEveryFrame)
    : engine_(engine), out_(out) {
    // Screens that come and go while the engine runs between two commands are then printed as
    // well. Otherwise the screen is read only when Refresh is called directly, as Execute does.
    if (readEveryFrame)
        frameToken_ = engine_.frameEnded.Add([this] { Refresh(); });
}

FrontEnd::~FrontEnd() {
    // The callback holds this object's address, so it has to go first; the engine must therefore
    // outlive the front end.
    engine_.frameEnded.Remove(frameToken_);
}

void FrontEnd::Refresh() {
    // A link the client opened would leave the app on a phone; here it is only told.
    const auto& urls = engine_.application().openedUrls();
    // The counter remembers how many links were told already, so each is printed once however
    // often Refresh runs. The clipboard below works the same way.
    for (; urlsShown_ < urls.size(); ++urlsShown_)
        out_ << "(the client opened " << urls[urlsShown_] << ")\n";
    const auto& copies = engine_.application().clipboardWrites();
    for (; copiesShown_ < copies.size(); ++copiesShown_)
        out_ << "(the clipboard holds " << copies[copiesShown_] << ")\n";
    // Most frames change nothing on screen: the watch tells so without reading it again.
    if (!watch_.Unchanged(engine_))
        screen_ = ReadScreen(engine_, &watch_);
    // Only the printing is skipped: screen_ has already taken the newly read items, so lookups
    // work on the present widgets even when the text is the same.
    if (screen_.text == printed_)
        return;
    printed_ = screen_.text;
    out_ << fmt::format("-- screen at {:.2f} s --\n", engine_.clock().realtimeSinceStartup()) << printed_;
    out_.flush();
}

const Item* FrontEnd::Find(std::string_view numberOrLabel) const {
    int number = 0;
    // A whole number is taken as an item's number and never as a label, so a button labelled "5"
    // cannot be found by that label. The pointer returned leads into screen_.items and holds only
    // until the screen is read again.
    if (ParseNumber(numberOrLabel, number)) {
        for (const Item& item : screen_.items)
            if (item.number == number)
                return &item;
        return nullptr;
    }
    const Item* found = nullptr;
    for (const Item& item : screen_.items) {
        if (!SameText(item.label, numberOrLabel))
            continue;
        // Of several with one label, the first the player can use.
        if (!found || (found->blocked && !item.blocked))
            found = &item;
    }
    return found;
}

Outcome FrontEnd::Execute(std::string_view command) {
    // The command must act on the widgets that are there now, not on those of the last printout.
    Refresh();
    // Verbs are matched exactly, unlike labels: "Tap" is unknown, while "tap ok" finds a button
    // labelled "OK".
    auto [verb, argument] = Split(command);
    // Blank lines and script comments succeed without doing anything.
    if (verb.empty() || verb.front() == '#')
        return {};
    if (verb == "tap")
        return Tap(argument);
    if (verb == "type")
        return Type(argument);
    if (verb == "set")
        return Set(argument);
    if (verb == "hold")
        return Hold(argument);
    if (verb == "cell")
        return Cell(argument);
    if (verb == "wait")
        return Wait(argument);
    if (verb == "back") {
        engine_.input().PressKey(engine::KeyCode::Escape);
        return {};
    }
    if (verb == "screen") {
        // Forgetting the last printout makes Refresh print the screen again although it has not
        // changed.
        printed_.clear();
        Refresh();
        return {};
    }
    if (verb == "help") {
        out_ << kHelp << "\n";
        return {};
    }
    // A success with the quit flag set; the runner ends on it without running further frames.
    if (verb == "quit")
        return {true, {}, 0, true};
    return Fail(fmt::format("unknown command '{}'; {}", verb, kHelp));
}

std::string FrontEnd::Masked(std::string_view command) const {
    auto [verb, argument] = Split(command);
    if (verb != "type")
        return std::string(command);
    auto [target, text] = Split(argument);
    if (text.empty())
        return std::string(command);
    const Item* item = Find(target);
    auto* input = item ? dynamic_cast<engine::InputField*>(item->widget.Get()) : nullptr;
    // Only a plain field on the screen shows its text: a target that is not (yet) a field may be the
    // password field of a screen still on its way.
    if (input && input->contentType() != engine::InputField::ContentType::Password)
        return std::string(command);
    return std::string(command.substr(0, command.size() - text.size())) + "***";
}

Outcome FrontEnd::Usable(const Item* item, std::string_view argument) const {
    // The order counts: the later messages read the item, so a missing one is refused first. After
    // a success the callers may dereference the widget without a test of their own, since the
    // check for a widget that has gone was made here.
    if (!item)
        return Fail(fmt::format("there is no button or field '{}' on the screen", argument));
    if (!item->widget)
        return Fail(fmt::format("[{}] {} is gone from the screen", item->number, item->label));
    if (item->blocked)
        return Fail(fmt::format("[{}] {} is behind a panel and takes no tap", item->number, item->label));
    if (!item->interactable)
        return Fail(fmt::format("[{}] {} is switched off", item->number, item->label));
    return {};
}

Outcome FrontEnd::Tap(std::string_view argument) {
    // The whole argument is the label, so tap Log in works without quotes, while type, set and
    // hold need them around a label of several words. The size test keeps a lone quote from
    // counting as a pair, which would make the length below wrap around.
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    if (argument.empty())
        return Fail("tap what? give a number or a label");
    const Item* item = Find(argument);
    if (Outcome usable = Usable(item, argument); !usable.ok)
        return usable;
    if (auto* button = dynamic_cast<engine::Button*>(item->widget.Get())) {
        button->Click();
        return {};
    }
    if (auto* toggle = dynamic_cast<engine::Toggle*>(item->widget.Get())) {
        toggle->Click();
        return {};
    }
    // Reached by widgets that are neither button nor toggle: the message points to type for an
    // input and to set for the others.
    return Fail(fmt::format("[{}] {} is a {}: use {}", item->number, item->label, KindName(item->kind),
                            item->kind == ItemKind::Input ? "type" : "set"));
}

Outcome FrontEnd::Type(std::string_view argument) {
    // Only the target loses its quotes. The text is everything after it, trimmed at both ends,
    // with any quotes of its own kept; an empty text is passed on too.
    auto [target, text] = Split(argument);
    if (target.empty())
        return Fail("type into what? give a number or a label, then the text");
    const Item* item = Find(target);
    if (Outcome usable = Usable(item, target); !usable.ok)
        return usable;
    auto* input = dynamic_cast<engine::InputField*>(item->widget.Get());
    if (!input)
        return Fail(
            fmt::format("[{}] {} is a {}, not an input", item->number, item->label, KindName(item->kind)));
    input->Type(std::string(text));
    return {};
}

Outcome FrontEnd::Set(std::string_view argument) {
    auto [target, value] = Split(argument);
    if (target.empty() || value.empty())
        return Fail("set needs a number or a label, then a value");
    const Item* item = Find(target);
    if (Outcome usable = Usable(item, target); !usable.ok)
        return usable;
    engine::Behaviour* widget = item->widget.Get();
    // This sets a state where tap clicks: a second "set 2 on" asks for on again and does not flip
    // the toggle back.
    if (auto* toggle = dynamic_cast<engine::Toggle*>(widget)) {
        if (SameText(value, "on") || SameText(value, "true") || value == "1")
            toggle->SetIsOn(true);
        else if (SameText(value, "off") || SameText(value, "false") || value == "0")
            toggle->SetIsOn(false);
        else
            return Fail(fmt::format("a toggle is set on or off, not '{}'", value));
        return {};
    }
    if (auto* slider = dynamic_cast<engine::Slider*>(widget)) {
        float number = 0;
        // "nan" and "inf" parse as floats, so they are refused here before they reach the slider.
        if (!ParseNumber(value, number) || !std::isfinite(number))
            return Fail(fmt::format("a slider takes a number, not '{}'", value));
        slider->SetValue(number);
        return {};
    }
    if (auto* dropdown = dynamic_cast<engine::Dropdown*>(widget)) {
        int index = -1;
        // A value that is wholly a number is a position counted from 0: "2" picks the third
        // option, even if another option's text is "2".
        if (!ParseNumber(value, index)) {
            for (std::size_t i = 0; i < dropdown->options.size(); ++i)
                if (SameText(dropdown->options[i].text, value))
                    index = static_cast<int>(i);
        }
        if (index < 0 || index >= static_cast<int>(dropdown->options.size()))
            return Fail(fmt::format("the dropdown has no option '{}'", value));
        dropdown->SetValue(index);
        return {};
    }
    return Fail(fmt::format("[{}] {} is a {}: use {}", item->number, item->label, KindName(item->kind),
                            item->kind == ItemKind::Input ? "type" : "tap"));
}

Outcome FrontEnd::Hold(std::string_view argument) {
    auto [target, secondsText] = Split(argument);
    double seconds = 0;
    // Zero is refused because the runner takes a wait of 0 as no request and would use its settle
    // time. An absent number fails in ParseNumber.
    if (target.empty() || !ParseNumber(secondsText, seconds) || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestWait)
        return Fail(fmt::format("hold needs a number or a label, then seconds above 0 and up to {:.0f}",
                                kLongestWait));
    const Item* item = Find(target);
    if (Outcome usable = Usable(item, target); !usable.ok)
        return usable;
    // The trigger is a separate component on the same object as the widget, so a widget that
    // passed Usable may still have none.
    auto* trigger = item->widget.Get()->gameObject().GetComponent<engine::PointerTrigger>();
    if (!trigger)
        return Fail(fmt::format("[{}] {} is not held: use tap", item->number, item->label));
    if (!trigger->Press())
        return Fail(fmt::format("[{}] {} takes no press", item->number, item->label));
    // The press is now under way and the release is left to the caller: for "hold Attack 1.5" the
    // runner lets 1.5 seconds pass, calls afterWait, then runs its settle time so that the release
    // shows. A caller that drops afterWait leaves the trigger pressed.
    Outcome outcome;
    outcome.waitSeconds = seconds;
    // Frames run before the release, and the widget may be destroyed in them; the handle then
    // gives null and there is nothing to release.
    outcome.afterWait = [held = engine::Handle<engine::PointerTrigger>(trigger)] {
        if (engine::PointerTrigger* live = held.Get())
            live->Release();
    };
    return outcome;
}

Outcome FrontEnd::Cell(std::string_view argument) {
    auto [rowText, columnText] = Split(argument);
    int row = 0;
    int column = 0;
    // The column is all that follows the row, so "cell 2 3 4" fails on "3 4" instead of ignoring
    // the 4.
    if (!ParseNumber(rowText, row) || !ParseNumber(Trim(columnText), column))
        return Fail("cell needs a row and a column, e.g. cell 2 3");
    // ReadBoard also checks the grid's size and its first cell, so a board counts as present here
    // exactly when it would be drawn.
    if (ReadBoard().empty())
        return Fail("there is no battle board on the screen");
    game::Cell* cell = game::GridController::GetCell(row, column);
    if (!cell)
        return Fail(fmt::format("the board has no cell {} {}", row, column));
    cell->ClickAction();
    return {};
}

Outcome FrontEnd::Wait(std::string_view argument) {
    double seconds = 0;
    if (!ParseNumber(argument, seconds) || !std::isfinite(seconds) || seconds <= 0 || seconds > kLongestWait)
        return Fail(fmt::format("wait takes a number of seconds above 0 and up to {:.0f}", kLongestWait));
    Outcome outcome;
    // Nothing is waited for here: the runner runs the engine for these seconds in place of its
    // settle time.
    outcome.waitSeconds = seconds;
    return outcome;
}

} // namespace frontend
