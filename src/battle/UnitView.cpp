/*
 * Draws one unit on the board and plays what happens to it. Set-up fills a record, either a full
 * character or a plain unit, and Data and Record pick the right one for the rest of the code.
 * Calls from the battle change some state at once, such as the cell a moving unit holds, and put
 * the visible part into a queue as a coroutine: the view's own queue, played from Start, or one of
 * the battle controller's. Those sequences go on in later frames, so after a wait they check Gone
 * before touching the view.
 */
#include "battle/UnitView.h"

#include "backend/LoginManager.h"
#include "battle/Cell.h"
#include "battle/EffectView.h"
#include "battle/GameController.h"
#include "battle/GridController.h"
#include "battle/HeroDresser.h"
#include "battle/StatNumber.h"
#include "battle/UIManager.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

using engine::Handle;
using engine::Log;
using engine::Object;
using engine::Vector3;
using protocol::Source;

namespace {

// The upper limit in UpdateEnergy and the divisor of the energy bar: an energy of 25 fills a
// quarter of it.
constexpr int kMaxEnergy = 100;

// The looping step sound, stopped when the step sequence ends or its frame is dropped with the view.
struct StepSound {
    // Stays empty when no step sound was started, which the destructor checks before calling it.
    SoundManager::StopAction stop;
    StepSound() = default;
    // Not copyable, since each copy would stop the sound again in its destructor, the first of
    // them too early.
    StepSound(const StepSound&) = delete;
    StepSound& operator=(const StepSound&) = delete;
    ~StepSound() {
        if (stop)
            stop();
    }
};

// Logs an error and returns null when there is no controller. Callers decide what that means:
// TakeDamage uses the view's own queue, OnUnitDeath finishes at once and the others drop the
// sequence.
GameController* Controller(std::string_view what) {
    GameController* controller = GameController::Instance();
    if (!controller)
        Log::Error("{}: there is no battle controller to queue it on", what);
    return controller;
}

Vector3 Raised(const Cell& cell, float raise) {
    return cell.transform().position() + Vector3{0, raise, 0};
}

// The cell at a board position of the link; none off the board or for a value no cell can have.
Cell* CellAt(const protocol::Vector2& position) {
    // On the link x is the row and y the column.
    const auto row = GridController::Coordinate(position.x);
    const auto column = GridController::Coordinate(position.y);
    return row && column ? GridController::GetCell(*row, *column) : nullptr;
}

} // namespace

// Starts the routine that plays the view's own queue, the one EnqueueVFXCoroutine fills.
void UnitView::Start() {
    StartRoutine(queue.Play(waitWhileVFXIsZero));
}

// character, when set, takes precedence over unit. Code that reads unit directly would miss a full
// character's values, so reading goes through here and writing through Record.
const protocol::UnitData& UnitView::Data() const {
    return character ? static_cast<const protocol::UnitData&>(*character) : unit;
}

protocol::UnitData& UnitView::Record() {
    return character ? static_cast<protocol::UnitData&>(*character) : unit;
}

Cell* UnitView::CurrentCell() const {
    return currentCell.Get();
}

std::string UnitView::GetUnitName() const {
    return Data().name.value_or("");
}

Object* UnitView::UnitObject() const {
    return unitObject.Get();
}

// Asked by the sequences after a co_await, because the view may have begun to be destroyed while
// they waited.
bool UnitView::Gone() const {
    return IsDestroying();
}

// ---- Set-up ----

void UnitView::SetupUnitView(const protocol::CharacterData& characterData,
                             std::optional<protocol::UnitDetails> details, const std::string& type, int row,
                             int column, protocol::Direction facing, UpdateInfo update,
                             const std::string& playerName) {
    // The view works on its own copy, so later hits and updates do not write into the caller's
    // data.
    character = std::make_shared<protocol::CharacterData>(characterData);
    Setup(std::move(details), type, row, column, facing, std::move(update), playerName);
}

void UnitView::SetupUnitView(const protocol::UnitData& unitData, std::optional<protocol::UnitDetails> details,
                             const std::string& type, int row, int column, protocol::Direction facing,
                             UpdateInfo update, const std::string& playerName) {
    // Data prefers character, so one left from an earlier set-up would hide the new unit.
    character.reset();
    unit = unitData;
    Setup(std::move(details), type, row, column, facing, std::move(update), playerName);
}

void UnitView::Setup(std::optional<protocol::UnitDetails> details, const std::string& type, int row,
                     int column, protocol::Direction facing, UpdateInfo update,
                     const std::string& playerName) {
    updateInfo = std::move(update);
    unitDetails = std::move(details);
    effectViews.clear();
    // Keeps the record as it was handed in, before hits and status updates change it.
    defaultUnitData = Data().DeepCopy();
    if (engine::Text* level = levelText.Get())
        level->text = std::to_string(Data().level);
    if (engine::Text* name = nameText.Get())
        name->text = GetUnitName();
    unitType = type;
    // A unit starts with no energy whatever the record says, and the character's copy is kept in
    // step because updateInfo passes it on.
    energy = 0;
    if (character)
        character->energy = energy;
    gameObject().SetName(GetUnitName());

    // The model: a hero's look follows its Mystic skin, as its details do.
    const std::string modelName =
        IsHero() && character ? GameController::DetailsName(*character) : GetUnitName();
    if (IsHero() && !unitDetails)
        Log::Warning(
            "The hero {} has no details (Characters Data/{}): drawn plain, without sounds or effects",
            GetUnitName(), modelName);
    SetupUnitModel(unitType + "/" + modelName, {0, IsHero() ? -0.5f : 0.0f, 0});
    if (IsHero())
        EnableEnergyBar();
    // A unit set up without health left shows no bars or texts.
    SetUnitUIState(Data().hp > 0);
    ShowHealth();
    ShowEnergy();

    const LoginManager* login = LoginManager::Instance();
    // Without a login manager the unit counts as an enemy.
    const bool ally = login && Data().ownerPlayfabId.value_or("") == login->GetPlayerID();
    const char* side = ally ? kAllyHP : kEnemyHP;
    if (playerName.empty()) {
        // An empty player name asks for the ally or enemy look. A name is used as a look of its
        // own only when barTypes has an entry for it.
        ApplyBarType(side);
    } else if (std::none_of(barTypes.begin(), barTypes.end(),
                            [&](const BarTypes& look) { return look.barType == playerName; })) {
        // A name the template has no look for keeps the bar readable by side.
        Log::Warning("The unit {} of {} has no bar look of that name; shown as {}", GetUnitName(), playerName,
                     side);
        ApplyBarType(side);
    } else {
        ApplyBarType(playerName);
    }

    UpdateRotation(facing);
    Cell* cell = GridController::GetCell(row, column);
    // The record, model and bars are ready by this point, so a unit off the board only misses its
    // place on a cell.
    if (!cell) {
        Log::Warning("The unit {} is set up off the board at row {}, column {}", GetUnitName(), row, column);
        return;
    }
    currentCell = Handle<Cell>(cell);
    transform().SetPosition(Raised(*cell, IsHero() ? kHeroRaise : 0.0f));
    cell->AddUnit(*this);
}

void UnitView::SetupUnitModel(const std::string& modelPath, Vector3 position) {
    // A status sent again later finds the model in place and dresses it anew.
    if (unitObject.Get()) {
        DressModel();
        return;
    }
    auto& resources = engine::Engine::Current().resources();
    // Checked before creating so that the log can name the missing model. The unit then carries on
    // without one, and its triggers do nothing.
    if (!resources.HasTemplate(modelPath)) {
        Log::Warning("The unit {} has no model {}", GetUnitName(), modelPath);
        return;
    }
    Object* model = resources.Instantiate(modelPath, &gameObject());
    if (!model)
        return;
    model->transform().SetPosition(position);
    // The model has no turn of its own, so it faces whichever way UpdateRotation turns the view.
    model->transform().localEulerAngles = {};
    unitObject = Handle<Object>(model);
    // Empty for a model without an animator, such as the obstacles; Trigger allows for that.
    animator = Handle<engine::Animator>(model->GetComponent<engine::Animator>());
    DressModel();
}

// A hero wears the weapon, skin and chroma among its items; other units and models without a look to
// change stay as they are.
void UnitView::DressModel() {
    Object* model = unitObject.Get();
    if (model && IsHero() && character)
        HeroDresser::Dress(*model, *character);
}

// The template is built with the energy bar inactive, and Setup calls this for heroes. An energy
// type other than Rage gets the mana look.
void UnitView::EnableEnergyBar() {
    if (engine::Slider* bar = energyBar.Get())
        bar->gameObject().SetActive(true);
    if (character)
        ApplyBarType(character->energyType == protocol::EnergyType::Rage ? "Rage" : kMana);
}

void UnitView::SetUnitUIState(bool state) {
    if (Object* ui = unitUI.Get())
        ui->SetActive(state);
}

void UnitView::ApplyBarType(const std::string& key) {
    const auto look = std::find_if(barTypes.begin(), barTypes.end(),
                                   [&](const BarTypes& entry) { return entry.barType == key; });
    // barType remembers the look of the health bar only. The two energy keys go through the same
    // table but must not overwrite it, so applying Rage changes the energy picture and leaves
    // barType alone.
    if (key != kMana && key != "Rage")
        barType = key;
    if (look == barTypes.end())
        return;
    if (engine::Image* image = look->barTargetImage.Get())
        image->sprite = look->barSprite;
}

// ---- Facing ----

void UnitView::UpdateRotation(protocol::Direction facing) {
    direction = facing;
    const Vector3 angles{0, facing == protocol::Direction::Left ? 180.0f : 0.0f, 0};
    transform().localEulerAngles = angles;
    // The interface sits under the view and gets the same half turn again: 180 plus 180 degrees is
    // a full turn, so its texts are not mirrored when the unit faces left.
    if (Object* ui = unitUI.Get())
        ui->transform().localEulerAngles = angles;
}

protocol::Direction UnitView::GetCellDirection(const Cell& cell) const {
    // A target in the same column, or a unit without a cell, gives no side to turn to, so the
    // present direction stays. From column 3, a cell in column 1 gives Left and one in column 5
    // gives Right.
    const Cell* from = currentCell.Get();
    if (!from || cell.Column() == from->Column())
        return direction;
    return cell.Column() < from->Column() ? protocol::Direction::Left : protocol::Direction::Right;
}

void UnitView::UpdateDirection(const Cell& cell) {
    if (IsHero())
        UpdateRotation(GetCellDirection(cell));
}

// ---- Numbers, health and energy ----

void UnitView::AddStatNumber(int value, const std::string& type) {
    // A change of zero shows nothing and leaves a number already on screen as it is.
    if (value == 0)
        return;
    // The number forgets its entry only while it is still the one recorded for the type.
    auto onDestroy = [self = Handle<UnitView>(this), type](StatNumber* number) {
        // Built in two steps because the callback has to know its number, which may not exist yet.
        // It holds the view by handle, as the number may outlast it, and merely compares the
        // number's pointer without following it.
        return [self, type, number] {
            UnitView* view = self.Get();
            if (!view)
                return;
            const auto entry = view->stateNumbers.find(type);
            if (entry != view->stateNumbers.end() && entry->second.Get() == number)
                view->stateNumbers.erase(entry);
        };
    };
    // One number per type: a second hit of the same type updates the number on screen instead of
    // adding another.
    if (StatNumber* shown = GetStatNumber(type)) {
        shown->UpdateValue(value, onDestroy(shown));
        return;
    }
    // Counted before the new number is recorded, so each further type is set off from the last:
    // the first gets 100 and 50, the second 200 and 100, the third 300 and 150.
    const auto n = static_cast<float>(stateNumbers.size());
    auto& resources = engine::Engine::Current().resources();
    Object* parent = statNumbersParent.Get() ? statNumbersParent.Get() : &gameObject();
    Object* object =
        resources.HasTemplate(statNumberPrefab) ? resources.Instantiate(statNumberPrefab, parent) : nullptr;
    StatNumber* number = object ? object->GetComponent<StatNumber>() : nullptr;
    if (!number) {
        Log::Error("The template {} makes no floating number", statNumberPrefab);
        return;
    }
    // Recorded before Setup, so the entry is in place whenever the callback looks for it.
    stateNumbers[type] = Handle<StatNumber>(number);
    number->Setup(value, type, {100 + 100 * n, 50 + 50 * n}, onDestroy(number));
}

StatNumber* UnitView::GetStatNumber(const std::string& type) const {
    const auto entry = stateNumbers.find(type);
    if (entry == stateNumbers.end())
        return nullptr;
    StatNumber* number = entry->second.Get();
    // A number on its way out counts as gone, so a new one is made for the type. The old one's
    // callback then finds a different pointer in the map and leaves the new entry alone.
    return number && !number->IsDestroying() ? number : nullptr;
}

// Leaves out icons that are gone or being destroyed, whose handles may still be in effectViews.
std::vector<EffectView*> UnitView::EffectViews() const {
    std::vector<EffectView*> shown;
    for (const auto& handle : effectViews)
        if (EffectView* icon = handle.Get(); icon && !icon->IsDestroying())
            shown.push_back(icon);
    return shown;
}

// When an effect was added twice, the icon added first is the one found.
EffectView* UnitView::FindEffect(const std::string& effectName) const {
    for (EffectView* icon : EffectViews())
        if (icon->GetEffectName() == effectName)
            return icon;
    return nullptr;
}

std::optional<protocol::EffectDetails> UnitView::LoadEffectDetails(const std::string& effectName) {
    auto& resources = engine::Engine::Current().resources();
    const std::string path = kEffectsFolder + effectName;
    // Details that are not there give a warning, while details that are there but cannot be read
    // give an error below. In both cases the icon is still made, without details.
    if (effectName.empty() || !resources.Resolve(path)) {
        Log::Warning("The effect {} has no details ({}): its icon stays empty", effectName, path);
        return std::nullopt;
    }
    auto details = resources.Load<protocol::EffectDetails>(path);
    if (!details) {
        Log::Error("The effect details {} cannot be read: {}", path, details.error());
        return std::nullopt;
    }
    return *details;
}

void UnitView::ShowHealth() {
    const protocol::UnitData& data = Data();
    // A record without hit points shows an empty bar rather than a division by zero.
    const float fill = data.maxHP > 0 ? static_cast<float>(data.hp) / static_cast<float>(data.maxHP) : 0.0f;
    if (engine::Slider* bar = healthBar.Get())
        bar->SetValueWithoutNotify(fill);
}

void UnitView::ShowEnergy() {
    if (engine::Slider* bar = energyBar.Get())
        bar->SetValueWithoutNotify(static_cast<float>(energy) / kMaxEnergy);
}

// Listeners get the character record, so a view set up from a plain unit reports nothing.
void UnitView::NotifyInfo() {
    if (character && updateInfo)
        updateInfo(*character, unitType);
}

void UnitView::UpdateHealth(int finalValue) {
    protocol::UnitData& data = Record();
    // With a maximum of 100, a value of 130 becomes 100 and -20 becomes 0. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    data.hp = std::clamp(finalValue, 0, std::max(data.maxHP, 0));
    ShowHealth();
    NotifyInfo();
}

void UnitView::UpdateEnergy(int finalValue) {
    energy = std::clamp(finalValue, 0, kMaxEnergy);
    // The character's copy is set before NotifyInfo hands the record to the listener.
    if (character)
        character->energy = energy;
    ShowEnergy();
    NotifyInfo();
}

// Takes effect at once, without a queue. The number appears even when the health does not change:
// at 80 health, a final value of 70 shows the number and leaves 80.
void UnitView::Heal(int value, int finalValue, const std::string& type) {
    AddStatNumber(value, type);
    // A heal never lowers health.
    if (Data().hp < finalValue)
        UpdateHealth(finalValue);
}

// Unlike Heal this takes the final value as it comes, within the limits, so it can also lower the
// energy. The skill button is refreshed last because it is given this view with its new energy.
void UnitView::GainEnergy(int value, int finalValue, const std::string& type) {
    AddStatNumber(value, type);
    UpdateEnergy(finalValue);
    if (UIManager* ui = UIManager::Instance())
        ui->RefreshSkillButton(*this);
}

// Changes the record without redrawing or reporting. The maximum health is not copied, so an
// UpdateHealth that follows still limits by the view's own.
void UnitView::CopyCombatValues(const protocol::CharacterData& characterData) {
    protocol::UnitData& data = Record();
    data.hp = characterData.hp;
    data.defense = characterData.defense;
    if (character)
        character->attackPower = characterData.attackPower;
}

// Brings the view in line with a status from the server, at once and not through a queue. Health
// and energy are taken without clamping. A plain unit takes over just the health in its record,
// while a character also gets its combat values and items.
void UnitView::UpdateStatus(const protocol::CharacterData& characterData) {
    // The server's energy is shown as sent.
    energy = characterData.energy;
    ShowEnergy();
    protocol::UnitData& data = Record();
    data.hp = characterData.hp;
    if (character) {
        character->energy = energy;
        character->attackPower = characterData.attackPower;
        character->maxHP = characterData.maxHP;
        character->defense = characterData.defense;
    }
    ShowHealth();
    if (engine::Text* level = levelText.Get())
        level->text = std::to_string(characterData.level);
    if (character) {
        // The items have to be in place before the listener hears of them and before
        // SetupUnitModel dresses the hero from them.
        character->inventoryItems = characterData.inventoryItems;
        NotifyInfo();
    }
    const std::string modelName =
        IsHero() && character ? GameController::DetailsName(*character) : GetUnitName();
    // With a model in place this only dresses it. When the earlier set-up ended without a model,
    // this tries to create one again.
    SetupUnitModel(unitType + "/" + modelName, {0, IsHero() ? -0.5f : 0.0f, 0});
}

// ---- Queues ----

void UnitView::EnqueueVFXCoroutine(engine::Routine vfxCoroutine) {
    queue.Enqueue(*this, std::move(vfxCoroutine));
}

void UnitView::Attack(const std::vector<protocol::Vector2>& targets, Source source) {
    // Normal attacks go to the controller's attack queue, which views share; an attack from
    // another source plays in this view's own queue and needs no controller.
    if (source != Source::Normal) {
        EnqueueVFXCoroutine(AnimateAttack(targets));
        return;
    }
    if (GameController* controller = Controller("An attack"))
        controller->EnqueueVFXAttacksCoroutine(*this, AnimateAttack(targets));
}

void UnitView::TakeDamage(int value, int finalValue, const std::string& type, Source source) {
    // The controller is looked up only for the two sources that use its queues, so other hits do
    // not log an error about it. When it is missing, the hit goes to the view's own queue and
    // still lands.
    GameController* controller =
        source == Source::Normal || source == Source::Skill ? Controller("A hit") : nullptr;
    if (controller && source == Source::Normal)
        controller->EnqueueVFXAttacksCoroutine(*this, DelayedTakeDamage(value, finalValue, type));
    else if (controller)
        controller->EnqueueVFXSkillsCoroutine(*this, DelayedTakeDamage(value, finalValue, type));
    else
        EnqueueVFXCoroutine(DelayedTakeDamage(value, finalValue, type));
}

// Board state changes during the call, while the walk is queued as one sequence per step.
// Positions off the board are skipped, and an empty path puts the unit back on the cell it left.
void UnitView::Move(const std::vector<protocol::Vector2>& movementPath) {
    Trigger("Run");
    // The cell is cleared only if it still holds this unit; otherwise another unit that has moved
    // in would lose its place.
    if (Cell* from = currentCell.Get(); from && from->CurrentUnit() == this)
        from->RemoveUnit();
    for (const protocol::Vector2& position : movementPath) {
        Cell* cell = CellAt(position);
        if (!cell)
            continue;
        // Turned at once: during the walk the unit faces the last step that changed its column.
        UpdateRotation(GetCellDirection(*cell));
        EnqueueVFXCoroutine(AnimateMove(Raised(*cell, kHeroRaise)));
        // Moved on within the loop because the next direction is measured from it. From column 2
        // over columns 3 and 3, the first step turns the unit right and the second, in the same
        // column, keeps that.
        currentCell = Handle<Cell>(cell);
    }
    // The destination holds the unit from the moment of the call.
    if (Cell* to = currentCell.Get())
        to->AddUnit(*this);
}

void UnitView::AddEffect(const protocol::EffectData& effectData, const std::string& effectName,
                         const protocol::CharacterData& characterData) {
    if (GameController* controller = Controller("An effect"))
        controller->EnqueueVFXEffectsCoroutine(*this,
                                               DelayedAddEffect(effectData, effectName, characterData));
}

void UnitView::RemoveEffect(const protocol::EffectData&, const std::string& effectName,
                            const protocol::CharacterData& characterData) {
    if (GameController* controller = Controller("An effect's end"))
        controller->EnqueueVFXEffectsCoroutine(*this, DelayedRemoveEffect(effectName, characterData));
}

// Uses the view's own queue, unlike adding and removing an effect, which go through the
// controller's.
void UnitView::ActiveEffect(const std::string& effectName, const protocol::CharacterData& characterData) {
    EnqueueVFXCoroutine(DelayedActivateEffect(effectName, characterData));
}

void UnitView::OnUnitDeath(std::function<void()> onDespawn) {
    // The record and bar drop to zero at once, while the death animation waits for its turn in the
    // controller's queue.
    Record().hp = 0;
    ShowHealth();
    NotifyInfo();
    // Lookups by cell no longer find the unit; by guid they do until the sequence ends.
    if (Cell* cell = currentCell.Get(); cell && cell->CurrentUnit() == this)
        cell->RemoveUnit();
    if (GameController* controller = Controller("A death")) {
        controller->EnqueueVFXGeneralCoroutine(*this, AnimateDeath(std::move(onDespawn)));
        return;
    }
    // Without a controller there is no animation, but the order is that of AnimateDeath: onDespawn
    // first, then the object is destroyed.
    if (onDespawn)
        onDespawn();
    engine::Destroy(gameObject());
}

void UnitView::OnUnitCastSkill(const std::vector<Cell*>& cells) {
    UIManager* ui = UIManager::Instance();
    if (ui)
        ui->DisplaySkillView(unitDetails);
    // The sequence runs later, so it gets handles instead of raw pointers and can skip cells that
    // are gone by then.
    std::vector<Handle<Cell>> targets;
    targets.reserve(cells.size());
    for (Cell* cell : cells)
        targets.emplace_back(cell);
    if (GameController* controller = Controller("A skill"))
        controller->EnqueueVFXSkillsCoroutine(*this, AnimateSkill(std::move(targets)));
}

// ---- Sequences ----

void UnitView::Trigger(const char* trigger) {
    if (engine::Animator* model = animator.Get())
        model->SetTrigger(trigger);
}

// Plays a clip once. An empty name means the unit has no such sound.
void UnitView::PlaySound(const std::string& clip) {
    if (clip.empty())
        return;
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound(clip, false);
}

engine::Routine UnitView::AnimateMove(Vector3 position) {
    // Stopped however the step ends: a view destroyed mid-step must not leave its steps sounding.
    StepSound stopStep;
    SoundManager* sound = SoundManager::Instance();
    if (unitDetails && !unitDetails->stepSound.empty() && sound)
        stopStep.stop = sound->PlayVFXSound(unitDetails->stepSound, true);
    const engine::Clock& clock = engine::Engine::Current().clock();
    // Start and time are fixed before the loop, and each frame's place is worked out from the time
    // elapsed. A slow frame therefore makes a larger jump but does not lengthen the step.
    const Vector3 start = transform().position();
    const double began = clock.time();
    for (;;) {
        co_await engine::NextFrame{};
        if (Gone())
            break;
        // The epsilon keeps a rounding error from costing an extra frame at the end. The limit of
        // 1.0 makes the last position the target itself and ends the loop.
        const double t = std::min(1.0, (clock.time() - began + engine::kTimeEpsilon) / kStepSeconds);
        transform().SetPosition(start + (position - start) * static_cast<float>(t));
        if (t >= 1.0)
            break;
    }
}

// The targets are taken by value because a coroutine keeps its parameters in its frame; a
// reference could outlive the caller's list while the sequence waits. The other sequences take
// their arguments by value for the same reason.
engine::Routine UnitView::AnimateAttack(std::vector<protocol::Vector2> targets) {
    Trigger("Attack");
    if (unitDetails)
        PlaySound(unitDetails->onAttackVoiceLine);
    auto& resources = engine::Engine::Current().resources();
    for (const protocol::Vector2& target : targets) {
        Cell* cell = CellAt(target);
        if (!cell || !unitDetails || !resources.HasTemplate(unitDetails->attackVfxPrefabs))
            continue;
        // Each projectile flies in a routine of its own, so several targets are hit side by side.
        // This sequence lasts kAttackSeconds however long the flights take.
        if (Object* effect = resources.Instantiate(unitDetails->attackVfxPrefabs, &gameObject()))
            StartRoutine(AnimatateAttackEffect(Handle<Object>(effect), Raised(*cell, kHeroRaise)));
    }
    co_await engine::WaitForSeconds{kAttackSeconds};
    co_await engine::EndOfFrame{};
}

engine::Routine UnitView::AnimatateAttackEffect(Handle<Object> attackEffect, Vector3 position) {
    const engine::Clock& clock = engine::Engine::Current().clock();
    const Vector3 start = transform().position();
    const double began = clock.time();
    for (double t = 0; t < 1.0;) {
        co_await engine::NextFrame{};
        Object* effect = attackEffect.Get();
        // The effect is looked up again after each frame, since either it or the view may have
        // gone during the flight.
        if (!effect || Gone())
            co_return;
        t = std::min(1.0, (clock.time() - began + engine::kTimeEpsilon) / kAttackTravelSeconds);
        effect->transform().SetPosition(start + (position - start) * static_cast<float>(t));
    }
    // The hit sound comes on arrival, unlike the voice line, which AnimateAttack plays at the
    // start.
    if (unitDetails)
        PlaySound(unitDetails->onAttackSound);
    if (Object* effect = attackEffect.Get())
        engine::Destroy(*effect);
    auto& resources = engine::Engine::Current().resources();
    if (!unitDetails || !resources.HasTemplate(unitDetails->endAttackVfxPrefabs))
        co_return;
    Object* impact = resources.Instantiate(unitDetails->endAttackVfxPrefabs, &gameObject());
    if (!impact)
        co_return;
    impact->transform().SetPosition(position);
    // The impact is left to remove itself after kAttackEffectSeconds, so this routine can end now.
    engine::Destroy(*impact, kAttackEffectSeconds);
}

engine::Routine UnitView::DelayedTakeDamage(int value, int finalValue, std::string type) {
    Trigger("Hurt");
    if (unitDetails)
        PlaySound(unitDetails->onHitSound);
    // The animation and sound start right away; the number and the health follow after this wait.
    // At 50 health, a final value of 60 then shows the number and leaves 50.
    co_await engine::WaitForSeconds{kHitSeconds};
    co_await engine::EndOfFrame{};
    if (Gone())
        co_return;
    AddStatNumber(value, type);
    // Damage never raises health.
    if (finalValue < Data().hp)
        UpdateHealth(finalValue);
}

engine::Routine UnitView::AnimateSkill(std::vector<Handle<Cell>> cells) {
    Trigger("Skill");
    co_await engine::WaitForSeconds{kSkillSeconds};
    co_await engine::EndOfFrame{};
    if (Gone() || !unitDetails)
        co_return;
    // Read after the wait, so a unit that has moved in the meantime is compared by its new cell.
    const Cell* own = currentCell.Get();
    for (const Handle<Cell>& handle : cells) {
        Cell* cell = handle.Get();
        if (!cell)
            continue;
        // The caster's own cell gets the self effects and the other cells the normal ones. An
        // empty choice adds nothing to the cell.
        const auto& effects = cell == own ? unitDetails->skillSelfVfxPrefabs : unitDetails->skillVfxPrefabs;
        if (!effects.empty())
            cell->AddSkillEffect(effects);
    }
}

engine::Routine UnitView::AnimateDeath(std::function<void()> onDespawn) {
    Trigger("Die");
    if (unitDetails)
        PlaySound(unitDetails->onDeathSound);
    co_await engine::WaitForSeconds{kDieSeconds};
    co_await engine::EndOfFrame{};
    // A view already being destroyed stops here, without calling onDespawn or destroying the
    // object again.
    if (Gone())
        co_return;
    if (engine::Slider* bar = healthBar.Get())
        bar->gameObject().SetActive(false);
    if (engine::Slider* bar = energyBar.Get())
        bar->gameObject().SetActive(false);
    // Called before the destruction starts, so the callback still runs with the unit in place.
    if (onDespawn)
        onDespawn();
    engine::Destroy(gameObject());
}

engine::Routine UnitView::DelayedAddEffect(protocol::EffectData effectData, std::string effectName,
                                           protocol::CharacterData characterData) {
    co_await engine::EndOfFrame{};
    if (Gone())
        co_return;
    // Copied before NotifyInfo, so the listener sees the defence and attack that go with the
    // effect.
    CopyCombatValues(characterData);
    auto& resources = engine::Engine::Current().resources();
    Object* parent = effectParent.Get() ? effectParent.Get() : &gameObject();
    Object* object =
        resources.HasTemplate(effectViewPrefab) ? resources.Instantiate(effectViewPrefab, parent) : nullptr;
    if (EffectView* icon = object ? object->GetComponent<EffectView>() : nullptr) {
        object->transform().SetPosition({});
        object->transform().localEulerAngles = {};
        icon->Setup(effectName, LoadEffectDetails(effectName), effectData.duration, gameObject());
        // FindEffect searches this list, so an icon has to be in it for a later removal or
        // activation to reach it.
        effectViews.emplace_back(icon);
    } else {
        Log::Error("The template {} makes no effect icon for {}", effectViewPrefab, effectName);
    }
    NotifyInfo();
    // Runs whether or not an icon could be made. It redraws the bar, which CopyCombatValues does
    // not, and brings the health within its limits.
    UpdateHealth(characterData.hp);
}

engine::Routine UnitView::DelayedRemoveEffect(std::string effectName, protocol::CharacterData characterData) {
    co_await engine::EndOfFrame{};
    if (Gone())
        co_return;
    CopyCombatValues(characterData);
    if (EffectView* icon = FindEffect(effectName)) {
        // The list entry goes when Kill runs this callback and not before. It is found by pointer,
        // so a second icon of the same effect keeps its entry.
        icon->Kill([this, icon] {
            std::erase_if(effectViews,
                          [icon](const Handle<EffectView>& entry) { return entry.Get() == icon; });
        });
    }
    NotifyInfo();
    UpdateHealth(characterData.hp);
}

engine::Routine UnitView::DelayedActivateEffect(std::string effectName,
                                                protocol::CharacterData characterData) {
    co_await engine::EndOfFrame{};
    if (Gone())
        co_return;
    CopyCombatValues(characterData);
    // An effect without an icon on this view only has its values copied.
    if (EffectView* icon = FindEffect(effectName))
        icon->Active();
}

// ---- Template ----

UnitView& UnitView::Build(Object& root) {
    auto& view = root.AddComponent<UnitView>();
    Object& ui = root.AddChild("UnitUI");
    view.unitUI = Handle<Object>(&ui);
    Object& health = ui.AddChild("HealthBar");
    view.healthBar = Handle<engine::Slider>(&health.AddComponent<engine::Slider>());
    Object& energyObject = ui.AddChild("EnergyBar");
    view.energyBar = Handle<engine::Slider>(&energyObject.AddComponent<engine::Slider>());
    // Hidden until EnableEnergyBar turns it on for a hero.
    energyObject.SetActive(false);
    view.levelText = Handle<engine::Text>(&engine::MakeText(ui, "LevelText", "1"));
    view.nameText = Handle<engine::Text>(&engine::MakeText(ui, "NameText", ""));
    auto& healthLook = engine::MakeImage(health, "Fill", "Bars/EnemyHP");
    auto& energyLook = engine::MakeImage(energyObject, "Fill", "Bars/Mana");
    // Two looks share each picture, so applying one replaces the other: the first two draw on the
    // health bar, the last two on the energy bar. A player name that is none of these keys makes
    // Setup fall back to the look of the unit's side.
    view.barTypes = {
        {kAllyHP, "Bars/AllyHP", Handle<engine::Image>(&healthLook)},
        {kEnemyHP, "Bars/EnemyHP", Handle<engine::Image>(&healthLook)},
        {kMana, "Bars/Mana", Handle<engine::Image>(&energyLook)},
        {"Rage", "Bars/Rage", Handle<engine::Image>(&energyLook)},
    };
    view.statNumbersParent = Handle<Object>(&root.AddChild("StatNumbers"));
    view.effectParent = Handle<Object>(&ui.AddChild("Effects"));
    return view;
}

} // namespace game
