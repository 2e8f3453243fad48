#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "protocol/CharacterData.h"
#include "protocol/EffectData.h"
#include "protocol/Enumerations.h"
#include "protocol/WireTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

class UnitView;

// The unit views of the running battle: found by the server's guid, by board position or by unit name,
// and the place where the server's battle results become operations of those views and of the board.
// Several views may carry one guid; every lookup returns the first in registration order. A view stays
// registered until its death sequence ends or the registry is reset.
//
// A guid or position that matches no view, a position off the board (or one no cell can have) or an
// empty cell makes the call, or that entry of a list call, do nothing but a log line.
class ViewManager : public engine::Behaviour, public engine::SingleInstance<ViewManager> {
public:
    using UnitEvent = engine::Event<>;

    static ViewManager* Instance() { return SingleInstance::Instance(); }
    // Raised when a unit moves, attacks with a normal attack, or casts its skill; the battle interface
    // forwards them to the tutorials.
    static UnitEvent& OnUnitMove();
    static UnitEvent& OnUnitAttack();
    static UnitEvent& OnUnitCastSkill();

    void Awake() override;
    void OnDestroy() override;

    void AddUnitView(const std::string& guid, UnitView& unitView);
    UnitView* GetUnitView(const std::string& guid) const;
    // The view standing on the cell at (row = x, column = y).
    UnitView* GetUnitView(const protocol::Vector2& unitCell) const;
    UnitView* GetUnit(const std::string& unitName) const;
    // Destroys every registered view and empties the list.
    void Reset();
    // The registered views that still exist, in registration order.
    std::vector<UnitView*> UnitsViews() const;

    // The battle hub's results. Amounts are positive; finals are the unit's totals after the change.
    void ClientTakeDamage(int value, int finalValue, const protocol::Vector2& cell, protocol::Source source);
    void ClientHeal(int value, int finalValue, const protocol::Vector2& cell, protocol::Source source);
    void ClientOnDealDamage(const std::vector<int>& values, const std::vector<int>& finalValues,
                            const std::vector<protocol::Vector2>& cells, const std::string& sourceUnit,
                            protocol::Source source);
    void ClientOnHeal(const std::vector<int>& values, const std::vector<int>& finalValues,
                      const std::vector<protocol::Vector2>& cells, const std::string& sourceUnit,
                      protocol::Source source);
    void ClientOnDrain(const std::vector<int>& values, const std::vector<int>& finalValues,
                       const std::vector<protocol::Vector2>& cells, const std::string& sourceUnit,
                       protocol::Source source);
    void ClientOnRestore(const std::vector<int>& values, const std::vector<int>& finalValues,
                         const std::vector<protocol::Vector2>& cells, const std::string& sourceUnit,
                         protocol::Source source);
    void ClientUpdateEnergy(int addedAmount, int finalValue, const std::string& guid);
    void ClientMove(const std::vector<protocol::Vector2>& movementPath, const std::string& guid);
    void ClientAddEffect(const protocol::EffectData& effectData, const std::string& effectName,
                         const protocol::CharacterData& characterData, const std::string& guid);
    void ClientRemoveEffect(const protocol::EffectData& effectData, const std::string& effectName,
                            const protocol::CharacterData& characterData, const std::string& guid);
    void ClientAddCellEffect(int row, int column, const std::string& name, const std::string& playerId);
    void ClientRemoveCellEffect(int row, int column, const std::string& name, const std::string& playerId);
    void ClientOnEffectActive(const std::string& guid, const std::string& effectName,
                              const protocol::CharacterData& characterData);
    void ClientOnUnitDeath(const std::string& guid);
    void ClientOnUnitCastSkill(const std::string& guid, const std::vector<protocol::Vector2>& cells);
    void ClientUpdateInitialStatus(const protocol::CharacterData& characterData, const std::string& guid);

    // The registry on a scene object of its own.
    static ViewManager& Build(engine::Scene& scene);

private:
    UnitView* ByGuid(std::string_view call, const std::string& guid) const;
    UnitView* AtCell(std::string_view call, const protocol::Vector2& cell) const;
    using TargetAction = std::function<void(UnitView& view, int value, int finalValue)>;
    // Applies entry i of a list call to the view at cells[i], for every i before the first index that
    // cells lacks, or finalValues lacks unless a missing final counts as 0; that index ends the call.
    void ForEachTarget(std::string_view call, const std::vector<int>& values,
                       const std::vector<int>& finalValues, const std::vector<protocol::Vector2>& cells,
                       bool missingFinalIsZero, const TargetAction& apply) const;
    void RemoveFirst(const std::string& guid);

    std::vector<engine::Handle<UnitView>> unitsViews;
};

} // namespace game
