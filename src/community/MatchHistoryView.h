#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/ArenaRecords.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

// One past arena game of the arena panel's history: date, trophy change, victory or defeat and up to
// three of the player's own heroes (the side whose player id is the signed-in player's, player one
// tested first); its button opens the details.
class MatchHistoryView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Arena/MatchHistoryView";
    static constexpr std::size_t kHeroesShown = 3;

    std::string iconTemplate; // the battle result's damage icon
    engine::Handle<engine::Object> heroesParent;
    engine::Handle<engine::Text> date;
    engine::Handle<engine::Text> trophiesChange;
    engine::Handle<engine::Object> defeat;
    engine::Handle<engine::Object> victory;
    engine::Handle<engine::Button> openButton;

    void Setup(const protocol::ArenaHistory& arenaHistory,
               std::function<void(const protocol::ArenaHistory&)> onClick);

    static MatchHistoryView& Build(engine::Object& root);
};

} // namespace game
