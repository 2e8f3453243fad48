#pragma once

#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

class UIManager;

// The result panel of arena and lobby games: trophies won or lost, the chest won and each unit's damage.
struct ArenaEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Text> trophies;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    engine::Handle<engine::Image> chestImage;
    std::string damageDoneIcon; // the damage row template
    engine::Handle<engine::Object> playerOneParent;
    engine::Handle<engine::Object> playerTwoParent;

    void Deactivate() const;
};

// The result panel of stage and event games: the drops and the stars.
struct StageEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> dropsParent;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    std::string dropInfo; // the drop counter template
    std::vector<engine::Handle<engine::Animator>> stars;

    void Deactivate() const;
};

struct BossEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> dropsParent;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    std::string dropInfo;

    void Deactivate() const;
};

struct MineEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    engine::Handle<engine::Button> nextLevelButton;

    void Deactivate() const;
};

// The sanctum's result panel, with the player's pass tiers.
struct SOMEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    engine::Handle<engine::Button> nextLevelButton;
    engine::Handle<engine::Object> progressBar;
    engine::Handle<engine::Image> progressBarImage;
    engine::Handle<engine::Text> currentTier;
    engine::Handle<engine::Text> nextTier;
    engine::Handle<engine::Button> townButton;
    engine::Handle<engine::Object> quitPanel;

    void Deactivate() const;
};

struct UnderworldEndGamePanel {
    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Object> dropsParent;
    engine::Handle<engine::Object> loseBanner;
    engine::Handle<engine::Object> winBanner;
    engine::Handle<engine::Button> restartLevelButton;
    std::string dropInfo;

    // Its counters stay.
    void Deactivate() const;
};

// Every result panel of the battle scene, the arena's chest pictures and the advert offer.
struct ResultPanels {
    // The picture of an arena chest by name (the arena panel's chest slot is game::ChestView).
    struct ChestView {
        std::string chestName;
        std::string chestSprite;
    };

    ArenaEndGamePanel arena;
    StageEndGamePanel stage;
    BossEndGamePanel boss;
    MineEndGamePanel mine;
    SOMEndGamePanel som;
    UnderworldEndGamePanel underworld;
    std::vector<ChestView> chestViews;
    engine::Handle<engine::Object> adPanel;
    std::string adDropInfo;
    engine::Handle<engine::Object> adDropParent;

    // The panels under root, hidden, their buttons wired to ui.
    static ResultPanels Build(UIManager& ui, engine::Object& root);
};

} // namespace game
