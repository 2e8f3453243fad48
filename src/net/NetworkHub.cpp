/*
 * Receives the server's calls about the battle as a whole and passes them on: unit results to the
 * ViewManager, set-up, flow and outcome to the GameController, emotes and advertisement panels to
 * the UIManager. The constructor registers the handlers, and nothing is sent to the server from
 * here. A handler first checks the arguments it cannot do without, then looks up its receiver,
 * then applies the call; when either step fails the call is logged and not applied. Receivers are
 * looked up per call, so the hub can be built before they exist. ClientSetupGame also raises a
 * shared event before it reaches the controller.
 */
#include "net/NetworkHub.h"

#include "battle/GameController.h"
#include "battle/UIManager.h"
#include "battle/ViewManager.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Statics.h"
#include "net/LinkJournal.h"
#include "platform/netlib/Client.h"
#include "platform/netlib/NetworkIdentity.h"
#include "protocol/NetworkHubTargetCalls.h"

namespace game {

using engine::Json;
using engine::Log;
using protocol::List;
using protocol::Source;
using protocol::Text;
using protocol::Vector2;
using Calls = protocol::NetworkHubTargetCalls;

namespace {

// Kept outside the class instance, so one event serves every hub and listeners do not depend on a
// particular one being alive.
engine::Static<NetworkHub::GameEvent> onSetupGame;

UIManager* Interface(std::string_view call) {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        Log::Error("{}: there is no battle interface to show it", call);
    return ui;
}

// A list the call cannot do without; absent, the call is refused with a log line.
template <class T>
const std::vector<T>* Required(std::string_view call, const List<T>& list, const char* what) {
    // Only an absent list is refused. An empty one gives a valid pointer to an empty vector, so
    // callers must test the pointer and not the size.
    if (!list)
        Log::Error("{} carries no {}; nothing changed", call, what);
    // Points into the caller's own list and copies nothing, so the result must not outlive the
    // handler's parameter.
    return list ? &*list : nullptr;
}

// Callers dereference the record only after this returned true; the text in what names the missing
// part in the log.
template <class T> bool Present(std::string_view call, const std::optional<T>& record, const char* what) {
    if (!record)
        Log::Error("{} carries no {}; nothing changed", call, what);
    return record.has_value();
}

} // namespace

NetworkHub::NetworkHub() {
    RegisterTargetCalls();
}

// Hands out the event itself, so listeners subscribe directly. They hear of a set-up before the
// controller has acted on it.
NetworkHub::GameEvent& NetworkHub::OnSetupGame() {
    return *onSetupGame;
}

// Prefers the hub's own handle and falls back to the global instance. The fallback is not stored,
// so a controller that appears later is found by the next call, and null comes back only when both
// are missing.
GameController* NetworkHub::Controller(std::string_view call) const {
    GameController* controller = gameController.Get();
    if (!controller)
        controller = GameController::Instance();
    if (!controller)
        Log::Error("{}: there is no battle controller", call);
    return controller;
}

// Same order as Controller: own handle first, then the global instance, then a log line and null.
ViewManager* NetworkHub::Registry(std::string_view call) const {
    ViewManager* registry = viewManager.Get();
    if (!registry)
        registry = ViewManager::Instance();
    if (!registry)
        Log::Error("{}: there is no unit-view registry", call);
    return registry;
}

void NetworkHub::RegisterTargetCalls() {
    // Results of actions: to the unit-view registry.
    On(Calls::kClientTakeDamage,
       [this](std::int32_t value, std::int32_t unitHP, Vector2 cell, Source source) {
           if (ViewManager* registry = Registry(Calls::kClientTakeDamage.name))
               registry->ClientTakeDamage(value, unitHP, cell, source);
       });
    On(Calls::kClientHeal, [this](std::int32_t value, std::int32_t unitHP, Vector2 cell, Source source) {
        if (ViewManager* registry = Registry(Calls::kClientHeal.name))
            registry->ClientHeal(value, unitHP, cell, source);
    });
    // The four list calls share one shape: values, totals, cells, source unit, source.
    using ListApply = void (ViewManager::*)(const std::vector<int>&, const std::vector<int>&,
                                            const std::vector<Vector2>&, const std::string&, Source);
    // Builds the handler for one list call. The inner lambda outlives this function, so it copies
    // name and apply; capturing them by reference would leave it with dangling references. Copying
    // a string_view does not copy its text, which stays with the constant in Calls.
    const auto listCall = [this](std::string_view name, ListApply apply) {
        return [this, name, apply](List<std::int32_t> values, List<std::int32_t> finals, List<Vector2> cells,
                                   Text sourceUnit, Source source) {
            // Only the amounts are required. Amounts {5, 3} with absent totals and cells reach the
            // registry as two amounts and two empty vectors, so the apply methods cannot count on
            // lists of equal length.
            const std::vector<int>* amounts = Required(name, values, "amounts");
            // Without amounts the registry is not looked up, so a refused call logs one line and
            // not two.
            ViewManager* registry = amounts ? Registry(name) : nullptr;
            if (registry)
                (registry->*apply)(*amounts, finals.value_or(std::vector<int>{}),
                                   cells.value_or(std::vector<Vector2>{}), sourceUnit.value_or(""), source);
        };
    };
    // Each registration names its call twice and its method once. The four methods share one
    // signature, so a wrong pairing would compile and show, for example, a heal as damage.
    On(Calls::kClientOnDealDamage,
       listCall(Calls::kClientOnDealDamage.name, &ViewManager::ClientOnDealDamage));
    On(Calls::kClientOnHeal, listCall(Calls::kClientOnHeal.name, &ViewManager::ClientOnHeal));
    On(Calls::kClientOnDrain, listCall(Calls::kClientOnDrain.name, &ViewManager::ClientOnDrain));
    On(Calls::kClientOnRestore, listCall(Calls::kClientOnRestore.name, &ViewManager::ClientOnRestore));
    // An absent guid does not stop the call: it is passed on as an empty text, and the registry
    // has to cope with it. The other unit calls here treat an absent guid the same way.
    On(Calls::kClientUpdateEnergy, [this](std::int32_t addedAmount, std::int32_t unitEnergy, Text guid) {
        if (ViewManager* registry = Registry(Calls::kClientUpdateEnergy.name))
            registry->ClientUpdateEnergy(addedAmount, unitEnergy, guid.value_or(""));
    });
    On(Calls::kClientMove, [this](List<Vector2> movementPath, Text guid) {
        // The path is the one thing a move cannot do without. An empty path counts as present and
        // reaches the registry.
        const std::vector<Vector2>* path = Required(Calls::kClientMove.name, movementPath, "path");
        ViewManager* registry = path ? Registry(Calls::kClientMove.name) : nullptr;
        if (registry)
            registry->ClientMove(*path, guid.value_or(""));
    });
    using EffectApply = void (ViewManager::*)(const protocol::EffectData&, const std::string&,
                                              const protocol::CharacterData&, const std::string&);
    // The same pattern as listCall, for the two calls that carry an effect and the unit's state
    // after it; name and apply are copied for the same reason.
    const auto effectCall = [this](std::string_view name, EffectApply apply) {
        return [this, name, apply](std::optional<protocol::EffectData> effectData, Text effectName,
                                   std::optional<protocol::CharacterData> characterData, Text guid) {
            // The test stops at the first missing record, so a call lacking both logs only the
            // effect.
            if (!Present(name, effectData, "effect") || !Present(name, characterData, "unit state"))
                return;
            if (ViewManager* registry = Registry(name))
                (registry->*apply)(*effectData, effectName.value_or(""), *characterData, guid.value_or(""));
        };
    };
    On(Calls::kClientAddEffect, effectCall(Calls::kClientAddEffect.name, &ViewManager::ClientAddEffect));
    On(Calls::kClientRemoveEffect,
       effectCall(Calls::kClientRemoveEffect.name, &ViewManager::ClientRemoveEffect));
    On(Calls::kClientAddCellEffect, [this](std::int32_t row, std::int32_t column, Text name, Text playerId) {
        if (ViewManager* registry = Registry(Calls::kClientAddCellEffect.name))
            registry->ClientAddCellEffect(row, column, name.value_or(""), playerId.value_or(""));
    });
    On(Calls::kClientRemoveCellEffect,
       [this](std::int32_t row, std::int32_t column, Text name, Text playerId) {
           if (ViewManager* registry = Registry(Calls::kClientRemoveCellEffect.name))
               registry->ClientRemoveCellEffect(row, column, name.value_or(""), playerId.value_or(""));
       });
    // Here the guid comes before the effect name, the reverse of the add and remove calls. Both
    // are texts, so a mix-up would compile.
    On(Calls::kClientOnEffectActive,
       [this](Text guid, Text effectName, std::optional<protocol::CharacterData> characterData) {
           if (!Present(Calls::kClientOnEffectActive.name, characterData, "unit state"))
               return;
           if (ViewManager* registry = Registry(Calls::kClientOnEffectActive.name))
               registry->ClientOnEffectActive(guid.value_or(""), effectName.value_or(""), *characterData);
       });
    On(Calls::kClientOnUnitDeath, [this](Text guid) {
        if (ViewManager* registry = Registry(Calls::kClientOnUnitDeath.name))
            registry->ClientOnUnitDeath(guid.value_or(""));
    });
    // Unlike a move, a cast without a cell list is not refused: the registry gets an empty list
    // and still learns of the cast.
    On(Calls::kClientOnUnitCastSkill, [this](Text guid, List<Vector2> cells) {
        if (ViewManager* registry = Registry(Calls::kClientOnUnitCastSkill.name))
            registry->ClientOnUnitCastSkill(guid.value_or(""), cells.value_or(std::vector<Vector2>{}));
    });
    On(Calls::kClientUpdateInitialStatus,
       [this](std::optional<protocol::CharacterData> characterData, Text guid) {
           // Tested before the handler dereferences characterData, since reading an empty optional
           // is undefined behaviour.
           if (!Present(Calls::kClientUpdateInitialStatus.name, characterData, "unit state"))
               return;
           if (ViewManager* registry = Registry(Calls::kClientUpdateInitialStatus.name))
               registry->ClientUpdateInitialStatus(*characterData, guid.value_or(""));
       });

    // Set-up, flow and end of the battle.
    On(Calls::kClientDisplayEmote, [](Text emote, Text playerId) {
        if (UIManager* ui = Interface(Calls::kClientDisplayEmote.name))
            ui->DisplayEmote(emote.value_or(""), playerId.value_or(""));
    });
    On(Calls::kClientSetupGame, [this](protocol::GridDetails gridDetails, protocol::GameMode gameMode,
                                       std::int32_t level, List<protocol::ProfileData> playersProfiles) {
        // Checked before anything else happens, so without profiles neither the listeners nor the
        // controller hear of the game.
        const auto* profiles = Required(Calls::kClientSetupGame.name, playersProfiles, "profiles");
        if (!profiles)
            return;
        // Raised before the controller is looked up, so listeners run ahead of the controller's
        // set-up and are told even when there is no controller. They get the mode and level only,
        // not the grid or the profiles.
        onSetupGame->Raise(gameMode, level);
        if (GameController* controller = Controller(Calls::kClientSetupGame.name))
            controller->ClientSetupGame(gridDetails, gameMode, level, *profiles);
    });
    // Only the unit record is required; absent texts become empty ones, and row and column go on
    // as received, with no check against the grid here.
    On(Calls::kClientSpawnUnitView, [this](Text unitType, Text guid,
                                           std::optional<protocol::UnitData> unitData, std::int32_t row,
                                           std::int32_t column) {
        if (!Present(Calls::kClientSpawnUnitView.name, unitData, "unit record"))
            return;
        if (GameController* controller = Controller(Calls::kClientSpawnUnitView.name))
            controller->ClientSpawnUnitView(unitType.value_or(""), guid.value_or(""), *unitData, row, column);
    });
    // Like ClientSpawnUnitView but for a hero, with a facing direction and a player name as well.
    // Its record is a CharacterData, so the two calls cannot share one handler.
    On(Calls::kClientSpawnCharacterView,
       [this](Text unitType, Text guid, std::optional<protocol::CharacterData> characterData,
              std::int32_t row, std::int32_t column, protocol::Direction direction, Text playerName) {
           if (!Present(Calls::kClientSpawnCharacterView.name, characterData, "hero record"))
               return;
           if (GameController* controller = Controller(Calls::kClientSpawnCharacterView.name))
               controller->ClientSpawnCharacterView(unitType.value_or(""), guid.value_or(""), *characterData,
                                                    row, column, direction, playerName.value_or(""));
       });
    On(Calls::kClientResetGame, [this] {
        if (GameController* controller = Controller(Calls::kClientResetGame.name))
            controller->ClientResetGame();
    });
    On(Calls::kClientSetGameTimer, [this](std::int32_t gameTerminateTime) {
        if (GameController* controller = Controller(Calls::kClientSetGameTimer.name))
            controller->ClientSetGameTimer(gameTerminateTime);
    });
    On(Calls::kClientDropRewards, [this](List<protocol::DroppedRewards> droppedRewards) {
        const auto* rewards = Required(Calls::kClientDropRewards.name, droppedRewards, "rewards");
        // Looked up only when the rewards are present. An empty reward list still reaches the
        // controller.
        GameController* controller = rewards ? Controller(Calls::kClientDropRewards.name) : nullptr;
        if (controller)
            controller->ClientDropRewards(*rewards);
    });
    // An absent respond becomes an empty text instead of stopping the call, so a win still reaches
    // the controller and the battle can end. A loss carries only the mode.
    On(Calls::kClientWinEndGame, [this](Text respond, protocol::GameMode gameMode) {
        if (GameController* controller = Controller(Calls::kClientWinEndGame.name))
            controller->ClientWinEndGame(respond.value_or(""), gameMode);
    });
    On(Calls::kClientLoseEndGame, [this](protocol::GameMode gameMode) {
        if (GameController* controller = Controller(Calls::kClientLoseEndGame.name))
            controller->ClientLoseEndGame(gameMode);
    });
    // Goes to the interface and not to the controller, and only updates the rewards; the panel
    // itself is shown by the separate ShowAdButton call.
    On(Calls::kShowAdsDoubleReward, [](List<protocol::DroppedRewards> droppedRewards) {
        const auto* rewards = Required(Calls::kShowAdsDoubleReward.name, droppedRewards, "rewards");
        UIManager* ui = rewards ? Interface(Calls::kShowAdsDoubleReward.name) : nullptr;
        if (ui)
            ui->UpdateAdRewards(*rewards);
    });
    On(Calls::kShowAdButton, [] {
        if (UIManager* ui = Interface(Calls::kShowAdButton.name))
            ui->DisplayAdPanel();
    });
}

// Puts the identity on the object first and then the hub, whose constructor registers the
// handlers, so the returned hub already has them.
NetworkHub& NetworkHub::Build(engine::Object& root) {
    root.AddComponent<platform::netlib::NetworkIdentity>();
    return root.AddComponent<NetworkHub>();
}

} // namespace game
