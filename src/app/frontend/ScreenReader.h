#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Component;
class Engine;
} // namespace engine

namespace frontend {

enum class ItemKind { Button, Toggle, Slider, Dropdown, Input };

// A widget the player can use, numbered as the screen shows it.
struct Item {
    int number = 0;
    ItemKind kind = ItemKind::Button;
    engine::Handle<engine::Behaviour> widget;
    std::string label;
    bool interactable = true;
    bool blocked = false; // a full-screen panel drawn over it takes the taps
};

// What is on screen: the text the front end prints and the widgets its commands address.
struct Screen {
    std::string text;
    std::vector<Item> items;
};

// What a reading of the screen depended on, so that a later frame can tell cheaply that reading again
// would give the same screen: the engine's change count (objects, components, scenes, widget setters)
// and the plain fields of every widget, canvas and canvas group the reading met (texts, sprites, fill
// amounts, alphas, the board of a battle), which the game writes without a setter. Main thread only.
// What the reader makes of a component class, and how the watch keeps state (ScreenReader.cpp).
enum class ComponentKind : std::uint8_t;
class WatchedState;

class ScreenWatch {
public:
    // Whether nothing the last reading (with this watch) depended on has changed since.
    bool Unchanged(engine::Engine& engine);

private:
    friend class ScreenReading;
    struct Watched {
        const engine::Component* component;
        ComponentKind kind;
    };
    void Start(engine::Engine& engine);
    void Add(const engine::Component& component, ComponentKind kind) {
        watched_.push_back({&component, kind});
    }
    void Finish();
    void Write(WatchedState& state) const;

    bool read_ = false;
    std::uint64_t changeCount_ = 0;
    std::vector<Watched> watched_;
    std::string state_; // of the watched fields at the last reading
};

// Reads the visible widgets of the active scene, its added panels and the persistent overlays, in
// drawing order (by canvas sorting order, then scene and hierarchy order), topmost last; with a watch,
// notes there what the reading depended on.
Screen ReadScreen(engine::Engine& engine, ScreenWatch* watch = nullptr);

} // namespace frontend
