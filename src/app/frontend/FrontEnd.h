#pragma once

#include "app/frontend/ScreenReader.h"
#include "engine/Event.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace frontend {

// What a command asked of the loop that runs the client.
struct Outcome {
    bool ok = true;
    std::string error;      // shown to the player when !ok
    double waitSeconds = 0; // run the client this long before the next command
    bool quit = false;
    // Run after the wait (a held button is let go); may be empty.
    std::function<void()> afterWait;
};

// The text front end: after each frame whose screen differs from the last one printed, it prints the
// screen; it carries out the player's commands against the widgets of the screen printed last.
//   tap N | tap LABEL   press a button or flip a toggle
//   type N TEXT         type into an input (and submit it)
//   set N VALUE         set a toggle (on/off), a slider (a number) or a dropdown (an index or an option)
//   (a LABEL of several words is quoted where a value follows it: type "User name" aldric)
//   hold N|LABEL SECONDS  press a button, let the client run that long, then let go
//   cell ROW COL        tap a cell of the battle board
//   wait SECONDS        let the client run
//   back                the device's back key
//   screen              print the screen again
//   help, quit
class FrontEnd {
public:
    // readEveryFrame false reads the screen only when a command comes (or Refresh is called): what a
    // frame shows between commands is not printed.
    FrontEnd(engine::Engine& engine, std::ostream& out, bool readEveryFrame = true);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    Outcome Execute(std::string_view command);
    // The command as it may be shown or logged: what is typed stands as "***" unless its target is a
    // plain (not a password) field on the screen.
    std::string Masked(std::string_view command) const;

    // Reads the screen (unless nothing on it can have changed since the last reading) and prints it
    // when it changed.
    void Refresh();
    const Screen& screen() const { return screen_; }
    // The item numbered number, or labelled label (letter case ignored), on the current screen.
    const Item* Find(std::string_view numberOrLabel) const;

private:
    Outcome Tap(std::string_view argument);
    Outcome Type(std::string_view argument);
    Outcome Set(std::string_view argument);
    Outcome Hold(std::string_view argument);
    Outcome Cell(std::string_view argument);
    Outcome Wait(std::string_view argument);
    Outcome Usable(const Item* item, std::string_view argument) const;

    engine::Engine& engine_;
    std::ostream& out_;
    engine::EventToken frameToken_;
    Screen screen_;
    ScreenWatch watch_; // what screen_ was read from
    std::string printed_;
    std::size_t urlsShown_ = 0;
    std::size_t copiesShown_ = 0;
};

} // namespace frontend
