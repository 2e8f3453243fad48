/*
 * Turns battle results from the server into operations on unit views and board cells. A result
 * names its unit by guid or by board position; a position leads through the grid to the unit
 * standing there, whose guid is then looked up in the registry. List results share one loop that
 * pairs amounts, totals and cells by index. Views are held as handles, so an entry whose view is
 * gone is passed over.
 */
#include "battle/ViewManager.h"

#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UnitView.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"

#include <algorithm>

namespace game {

using engine::Handle;
using engine::Log;
using protocol::Source;
using protocol::Vector2;

namespace {

engine::Static<ViewManager::UnitEvent> onUnitMove;
engine::Static<ViewManager::UnitEvent> onUnitAttack;
engine::Static<ViewManager::UnitEvent> onUnitCastSkill;

// Position x is the row and y the column. The test asks whether each conversion gave a value, not
// what the value is, so row 0 or column 0 still reaches the grid.
Cell* CellAt(const Vector2& position) {
    const auto row = GridController::Coordinate(position.x);
    const auto column = GridController::Coordinate(position.y);
    return row && column ? GridController::GetCell(*row, *column) : nullptr;
}

} // namespace

ViewManager::UnitEvent& ViewManager::OnUnitMove() {
    return *onUnitMove;
}

ViewManager::UnitEvent& ViewManager::OnUnitAttack() {
    return *onUnitAttack;
}

ViewManager::UnitEvent& ViewManager::OnUnitCastSkill() {
    return *onUnitCastSkill;
}

void ViewManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

void ViewManager::OnDestroy() {
    ReleaseInstance();
}

// ---- Registry ----

void ViewManager::AddUnitView(const std::string& guid, UnitView& unitView) {
    // Lookups compare the guid stored in the view itself, so it has to be written for the view to
    // be found. Nothing checks for an earlier entry: adding a view twice registers it twice.
    unitView.SetGuid(guid);
    unitsViews.emplace_back(&unitView);
}

UnitView* ViewManager::GetUnitView(const std::string& guid) const {
    for (const Handle<UnitView>& handle : unitsViews)
        if (UnitView* view = handle.Get(); view && view->Guid() == guid)
            return view;
    return nullptr;
}

UnitView* ViewManager::GetUnitView(const Vector2& unitCell) const {
    // The unit on the cell only supplies a guid; the view returned comes from the registry. A unit
    // on the board that was never registered gives null, and where a guid is shared the first
    // registered view is returned, even if another one stands here.
    const Cell* cell = CellAt(unitCell);
    const UnitView* standing = cell ? cell->CurrentUnit() : nullptr;
    return standing ? GetUnitView(standing->Guid()) : nullptr;
}

UnitView* ViewManager::GetUnit(const std::string& unitName) const {
    for (const Handle<UnitView>& handle : unitsViews)
        if (UnitView* view = handle.Get(); view && view->GetUnitName() == unitName)
            return view;
    return nullptr;
}

// The list is emptied after the loop because the loop reads its handles. A death callback that
// runs after a reset finds nothing to remove, unless its guid has been registered again.
void ViewManager::Reset() {
    for (const Handle<UnitView>& handle : unitsViews)
        if (UnitView* view = handle.Get())
            engine::Destroy(view->gameObject());
    unitsViews.clear();
}

std::vector<UnitView*> ViewManager::UnitsViews() const {
    std::vector<UnitView*> views;
    for (const Handle<UnitView>& handle : unitsViews)
        if (UnitView* view = handle.Get())
            views.push_back(view);
    return views;
}

// Erases one entry at most: of two live views under the same guid, the second stays and becomes
// the one that lookups return.
void ViewManager::RemoveFirst(const std::string& guid) {
    const auto found =
        std::find_if(unitsViews.begin(), unitsViews.end(), [&](const Handle<UnitView>& handle) {
            const UnitView* view = handle.Get();
            return view && view->Guid() == guid;
        });
    if (found != unitsViews.end())
        unitsViews.erase(found);
}

UnitView* ViewManager::ByGuid(std::string_view call, const std::string& guid) const {
    UnitView* view = GetUnitView(guid);
    if (!view)
        Log::Warning("{}: no unit view carries the guid \"{}\"; skipped", call, guid);
    return view;
}

UnitView* ViewManager::AtCell(std::string_view call, const Vector2& cell) const {
    UnitView* view = GetUnitView(cell);
    if (!view)
        Log::Warning("{}: no unit stands at ({}, {}); skipped", call, cell.x, cell.y);
    return view;
}

// Every index before the first one that cells (or, unless missingFinalIsZero, finalValues) lacks is
// applied; that index ends the call, with one error line.
void ViewManager::ForEachTarget(std::string_view call, const std::vector<int>& values,
                                const std::vector<int>& finalValues, const std::vector<Vector2>& cells,
                                bool missingFinalIsZero, const TargetAction& apply) const {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With values {5, 7}, totals {40} and two cells, a caller that lets a missing total count
        // as 0 gets 5/40 and 7/0; another caller gets 5/40, then the error at index 1. Surplus
        // cells or totals are ignored, as the loop runs over values alone.
        if (i >= cells.size() || (!missingFinalIsZero && i >= finalValues.size())) {
            Log::Error("{} carries {} amounts for {} cells and {} totals; the call ends at index {}", call,
                       values.size(), cells.size(), finalValues.size(), i);
            return;
        }
        if (UnitView* view = AtCell(call, cells[i]))
            apply(*view, values[i], i < finalValues.size() ? finalValues[i] : 0);
    }
}

// ---- Results ----

void ViewManager::ClientTakeDamage(int value, int finalValue, const Vector2& cell, Source source) {
    // The view takes damage as a negative change, so 10 is passed on as -10. Saturating matters
    // for the lowest int, whose plain negation does not fit in an int.
    if (UnitView* view = AtCell("ClientTakeDamage", cell))
        view->TakeDamage(engine::SaturatingNegate(value), finalValue, UnitView::kHealth, source);
}

void ViewManager::ClientHeal(int value, int finalValue, const Vector2& cell, Source) {
    if (UnitView* view = AtCell("ClientHeal", cell))
        view->Heal(value, finalValue, UnitView::kHealth);
}

void ViewManager::ClientOnDealDamage(const std::vector<int>& values, const std::vector<int>& finalValues,
                                     const std::vector<Vector2>& cells, const std::string& sourceUnit,
                                     Source source) {
    const bool normal = source == Source::Normal;
    // Raised before the attacker is looked up, so listeners hear of the attack even when no view
    // carries the source guid.
    if (normal)
        onUnitAttack->Raise();
    // Uses the plain lookup, not ByGuid: an unknown source logs nothing and loses only its own
    // attack and turn, while the targets below still take their damage.
    UnitView* attacker = GetUnitView(sourceUnit);
    // A skill's hits were announced by its cast: no attack is shown for them.
    if (attacker && (normal || source == Source::Cell || source == Source::Effect))
        attacker->Attack(cells, source);
    if (attacker && normal && !cells.empty())
        if (const Cell* target = CellAt(cells[0]))
            attacker->UpdateDirection(*target);
    // An amount without a total is applied with a final value of 0. After its damage, each target
    // of a normal attack turns to the attacker's cell, or keeps its direction if the attacker is
    // on no cell.
    ForEachTarget("ClientOnDealDamage", values, finalValues, cells, true,
                  [&](UnitView& view, int value, int final) {
                      view.TakeDamage(engine::SaturatingNegate(value), final, UnitView::kHealth, source);
                      if (normal && attacker)
                          if (const Cell* from = attacker->CurrentCell())
                              view.UpdateDirection(*from);
                  });
}

void ViewManager::ClientOnHeal(const std::vector<int>& values, const std::vector<int>& finalValues,
                               const std::vector<Vector2>& cells, const std::string&, Source) {
    ForEachTarget("ClientOnHeal", values, finalValues, cells, false,
                  [](UnitView& view, int value, int final) { view.Heal(value, final, UnitView::kHealth); });
}

void ViewManager::ClientOnDrain(const std::vector<int>& values, const std::vector<int>& finalValues,
                                const std::vector<Vector2>& cells, const std::string&, Source) {
    // A drain is an energy gain with the sign turned: an amount of 20 reaches the view as -20.
    // Each amount needs its own total here.
    ForEachTarget("ClientOnDrain", values, finalValues, cells, false,
                  [](UnitView& view, int value, int final) {
                      view.GainEnergy(engine::SaturatingNegate(value), final, UnitView::kMana);
                  });
}

void ViewManager::ClientOnRestore(const std::vector<int>& values, const std::vector<int>& finalValues,
                                  const std::vector<Vector2>& cells, const std::string&, Source) {
    ForEachTarget(
        "ClientOnRestore", values, finalValues, cells, false,
        [](UnitView& view, int value, int final) { view.GainEnergy(value, final, UnitView::kMana); });
}

void ViewManager::ClientUpdateEnergy(int addedAmount, int finalValue, const std::string& guid) {
    if (UnitView* view = ByGuid("ClientUpdateEnergy", guid))
        view->GainEnergy(addedAmount, finalValue, UnitView::kMana);
}

void ViewManager::ClientMove(const std::vector<Vector2>& movementPath, const std::string& guid) {
    onUnitMove->Raise();
    if (UnitView* view = ByGuid("ClientMove", guid))
        view->Move(movementPath);
}

void ViewManager::ClientAddEffect(const protocol::EffectData& effectData, const std::string& effectName,
                                  const protocol::CharacterData& characterData, const std::string& guid) {
    if (UnitView* view = ByGuid("ClientAddEffect", guid))
        view->AddEffect(effectData, effectName, characterData);
}

void ViewManager::ClientRemoveEffect(const protocol::EffectData& effectData, const std::string& effectName,
                                     const protocol::CharacterData& characterData, const std::string& guid) {
    if (UnitView* view = ByGuid("ClientRemoveEffect", guid))
        view->RemoveEffect(effectData, effectName, characterData);
}

void ViewManager::ClientAddCellEffect(int row, int column, const std::string& name,
                                      const std::string& playerId) {
    if (Cell* cell = GridController::GetCell(row, column))
        cell->AddEffect(name, playerId);
    else
        Log::Warning("ClientAddCellEffect: no cell at row {}, column {}; skipped", row, column);
}

void ViewManager::ClientRemoveCellEffect(int row, int column, const std::string& name,
                                         const std::string& playerId) {
    if (Cell* cell = GridController::GetCell(row, column))
        cell->RemoveEffect(name, playerId);
    else
        Log::Warning("ClientRemoveCellEffect: no cell at row {}, column {}; skipped", row, column);
}

void ViewManager::ClientOnEffectActive(const std::string& guid, const std::string& effectName,
                                       const protocol::CharacterData& characterData) {
    // Kept by the log reporter, which keeps every error-level line.
    Log::Error("{}", effectName);
    if (UnitView* view = ByGuid("ClientOnEffectActive", guid))
        view->ActiveEffect(effectName, characterData);
}

void ViewManager::ClientOnUnitDeath(const std::string& guid) {
    UnitView* view = ByGuid("ClientOnUnitDeath", guid);
    if (!view)
        return;
    // The entry goes when the view runs this callback, so lookups still find the unit until then.
    // The registry may be gone by that time, hence the handle in place of a bare this; guid is
    // copied because the parameter only refers to the caller's string.
    view->OnUnitDeath([registry = Handle<ViewManager>(this), guid] {
        if (ViewManager* alive = registry.Get())
            alive->RemoveFirst(guid);
    });
}

void ViewManager::ClientOnUnitCastSkill(const std::string& guid, const std::vector<Vector2>& cells) {
    onUnitCastSkill->Raise();
    std::vector<Cell*> targets;
    targets.reserve(cells.size());
    // Positions without a cell are dropped silently: a cast at three cells with one off the board
    // passes two targets. With none left, the view still gets the call, with an empty list.
    for (const Vector2& position : cells)
        if (Cell* cell = CellAt(position))
            targets.push_back(cell);
    if (UnitView* view = ByGuid("ClientOnUnitCastSkill", guid))
        view->OnUnitCastSkill(targets);
}

void ViewManager::ClientUpdateInitialStatus(const protocol::CharacterData& characterData,
                                            const std::string& guid) {
    if (UnitView* view = ByGuid("ClientUpdateInitialStatus", guid))
        view->UpdateStatus(characterData);
}

ViewManager& ViewManager::Build(engine::Scene& scene) {
    return scene.CreateObject("ViewManager").AddComponent<ViewManager>();
}

} // namespace game
