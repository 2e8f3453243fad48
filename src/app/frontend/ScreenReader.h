#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
}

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

// Reads the visible widgets of the active scene, its added panels and the persistent overlays, in
// drawing order (by canvas sorting order, then scene and hierarchy order), topmost last.
Screen ReadScreen(engine::Engine& engine);

} // namespace frontend
