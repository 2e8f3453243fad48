/*
 * Keeps a cell's picture, unit and named effects in step and decides what a tap on it does.
 * Highlight records the current highlight and picks its picture and layer; AddUnit goes through
 * it, and so does RemoveHighlight while a unit stands on the cell. ClickAction later reads the
 * recorded highlight, not the picture. Named effects live in a map keyed by effect name and player
 * id, which AddEffect fills, RemoveEffect empties and the fog methods look up. Skill effects run
 * as a timed routine and are never entered in that map.
 */
#include "battle/Cell.h"

#include "backend/LoginManager.h"
#include "battle/GameController.h"
#include "battle/UIManager.h"
#include "battle/UnitView.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"

namespace game {

using engine::Object;
using protocol::CellHighlight;

namespace {

constexpr const char* kDefaultLayer = "Default";
constexpr const char* kFogLayer = "Fog";

// Returns an empty view for a value without a case, which HighlightSprite takes as the sign to use
// the number: Move gives "Cell State/Move", an unlisted 42 gives "Cell State/42".
std::string_view HighlightName(CellHighlight cellHighlight) {
    switch (cellHighlight) {
    case CellHighlight::Idle:
        return "Idle";
    case CellHighlight::Select:
        return "Select";
    case CellHighlight::Selected:
        return "Selected";
    case CellHighlight::Move:
        return "Move";
    case CellHighlight::Attack:
        return "Attack";
    case CellHighlight::Skill:
        return "Skill";
    case CellHighlight::Buff:
        return "Buff";
    }
    // A value a newer server may send: its number names the picture.
    return {};
}

} // namespace

std::string Cell::HighlightSprite(CellHighlight cellHighlight) {
    const std::string_view name = HighlightName(cellHighlight);
    return "Cell State/" +
           (name.empty() ? std::to_string(static_cast<std::int32_t>(cellHighlight)) : std::string(name));
}

void Cell::Setup(int row_, int column_) {
    row = row_;
    column = column_;
    effects.clear();
}

void Cell::Highlight(CellHighlight cellHighlight) {
    engine::SpriteRenderer* state = cellState.Get();
    if (state)
        state->gameObject().SetActive(true);
    // Recorded even when the cell has no picture renderer, because taps are judged by this field.
    currentHighlight = cellHighlight;
    if (!state)
        return;
    state->sprite = HighlightSprite(cellHighlight);
    // Set on each call, since an earlier Move may have left the picture on the fog layer.
    state->sortingLayerName = kDefaultLayer;
    // A move into the fog is drawn with the fog, so the player sees where it leads.
    if (cellHighlight == CellHighlight::Move && ShowsFog())
        state->sortingLayerName = kFogLayer;
}

void Cell::RemoveHighlight() {
    if (engine::SpriteRenderer* state = cellState.Get())
        state->gameObject().SetActive(false);
    // An empty cell ends here, hidden and counted as Idle; with a unit on it, the picture just
    // hidden is switched on again below.
    currentHighlight = CellHighlight::Idle;
    // A cell with a unit always shows at least the Idle picture.
    if (CurrentUnit())
        Highlight(CellHighlight::Idle);
}

void Cell::AddUnit(UnitView& unitView) {
    Highlight(CellHighlight::Idle);
    currentUnit = engine::Handle<UnitView>(&unitView);
}

void Cell::RemoveUnit() {
    // The unit must go first: RemoveHighlight would otherwise still find it and bring the Idle
    // picture back on an empty cell.
    currentUnit.Reset();
    RemoveHighlight();
}

void Cell::ClickAction() {
    const UIManager* ui = UIManager::Instance();
    if (ui && ui->BlockingInput())
        return;
    // Settles the skill button before the controller's action runs, while the highlight is still
    // the one that was tapped. Select passes the unit on even if there is none; the remaining
    // highlights except Idle count only for a unit owned by the local player.
    if (UIManager* panel = UIManager::Instance()) {
        UnitView* unit = CurrentUnit();
        const LoginManager* login = LoginManager::Instance();
        if (currentHighlight == CellHighlight::Move || currentHighlight == CellHighlight::Attack)
            panel->RefreshSkillButton();
        else if (currentHighlight == CellHighlight::Select)
            panel->UpdateSkillButton(unit);
        else if (unit && currentHighlight != CellHighlight::Idle && login &&
                 unit->Data().ownerPlayfabId.value_or("") == login->GetPlayerID())
            panel->UpdateSkillButton(unit);
    }
    // Such a tap is on an Idle cell, for which no branch above touches the skill button, so
    // ignoring it here leaves the panel unchanged too.
    if (IgnoreClick())
        return;
    GameController* controller = GameController::Instance();
    if (controller && controller->CellClickAction())
        controller->CellClickAction()(*this);
}

bool Cell::IgnoreClick() const {
    const UIManager* ui = UIManager::Instance();
    return ui && ui->GameMode() == protocol::GameMode::Tutorial && currentHighlight == CellHighlight::Idle;
}

void Cell::AddEffect(const std::string& effectName, const std::string& playerId) {
    const auto key = std::make_pair(effectName, playerId);
    // A recorded effect blocks a second one only while its object exists; once that is gone, the
    // effect is created anew and the entry overwritten.
    if (auto found = effects.find(key); found != effects.end() && found->second)
        return;
    const LoginManager* login = LoginManager::Instance();
    // Without a login manager each player counts as the other side.
    const bool isAlly = login && playerId == login->GetPlayerID();
    for (const CellEffects& entry : cellEffects) {
        if (entry.effectName != effectName || entry.isAlly != isAlly)
            continue;
        Object* shown = engine::Engine::Current().resources().Instantiate(entry.effect, effectParent.Get());
        // Nothing has been recorded yet, so a later call with the same name and player tries
        // again.
        if (!shown)
            return;
        shown->transform().localPosition = {};
        effects[key] = engine::Handle<Object>(shown);
        return;
    }
}

void Cell::RemoveEffect(const std::string& effectName, const std::string& playerId) {
    const auto found = effects.find(std::make_pair(effectName, playerId));
    if (found == effects.end())
        return;
    if (Object* shown = found->second.Get())
        engine::Destroy(*shown);
    // The entry goes even if its object had already disappeared, so the key is free for AddEffect.
    effects.erase(found);
}

Object* Cell::EffectObject(const std::string& effectName, const std::string& playerId) const {
    const auto found = effects.find(std::make_pair(effectName, playerId));
    return found == effects.end() ? nullptr : found->second.Get();
}

// The parameter hides the member map of the same name; these are template paths, and RemoveEffect
// cannot find what they show.
void Cell::AddSkillEffect(const std::vector<std::string>& effects) {
    StartRoutine(SkillEffects(effects));
}

// Takes the list by value because the routine goes on over several seconds, long after the
// caller's vector may have gone.
engine::Routine Cell::SkillEffects(std::vector<std::string> effects) {
    auto& resources = engine::Engine::Current().resources();
    for (const std::string& effect : effects) {
        // A missing template leaves a gap instead of shortening the sequence: with the second of
        // three missing, the third still starts after about two seconds.
        Object* shown =
            resources.HasTemplate(effect) ? resources.Instantiate(effect, effectParent.Get()) : nullptr;
        if (shown)
            shown->transform().localPosition = {};
        // Held as a handle across the waits, since the object may be destroyed by others before
        // its second is up.
        const engine::Handle<Object> handle(shown);
        co_await engine::WaitForSeconds{kSkillEffectSeconds};
        co_await engine::EndOfFrame{};
        if (Object* still = handle.Get(); still && !still->IsDestroying())
            engine::Destroy(*still);
    }
}

// Needs both a fog look among the cell's effects and a living fog object, so a cell whose fog was
// removed reports false.
bool Cell::ShowsFog() const {
    for (const CellEffects& entry : cellEffects)
        if (entry.effectName == kFog)
            return EffectObject(kFog, "") != nullptr;
    return false;
}

void Cell::FogUpdate(bool inside) {
    Object* fog = ShowsFog() ? EffectObject(kFog, "") : nullptr;
    if (!fog)
        return;
    // The fog's particles are drawn by the mesh renderer on its object.
    if (auto* renderer = fog->GetComponent<engine::MeshRenderer>())
        renderer->sortingLayerName = inside ? kDefaultLayer : kFogLayer;
}

Cell& Cell::Build(Object& root) {
    auto& cell = root.AddComponent<Cell>();
    Object& state = root.AddChild("CellState");
    auto& renderer = state.AddComponent<engine::SpriteRenderer>();
    // Hidden until the first Highlight call; an untouched cell is Idle without showing a picture.
    state.SetActive(false);
    cell.cellState = engine::Handle<engine::SpriteRenderer>(&renderer);
    cell.effectParent = engine::Handle<Object>(&root.AddChild("Effects"));
    // Both sides get the same fog, so AddEffect finds a look whichever way it judges the player.
    cell.cellEffects = {{kFog, false, kFogEffect}, {kFog, true, kFogEffect}};
    return cell;
}

void Cell::BuildFogEffect(Object& root) {
    root.AddComponent<engine::ParticleSystem>();
    // FogUpdate looks for this renderer to switch layers; the fog starts over the units, as after
    // FogUpdate(false).
    root.AddComponent<engine::MeshRenderer>().sortingLayerName = kFogLayer;
}

} // namespace game
