#pragma once

#include "battle/SequenceQueue.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Vector.h"
#include "protocol/CharacterData.h"
#include "protocol/EffectData.h"
#include "protocol/EffectDetails.h"
#include "protocol/Enumerations.h"
#include "protocol/UnitData.h"
#include "protocol/UnitDetails.h"
#include "protocol/WireTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Image;
class Object;
class Slider;
class Text;
} // namespace engine

namespace game {

class Cell;
class EffectView;
class StatNumber;

// One look of a bar: the picture barSprite put on barTargetImage. Keyed "AllyHP", "EnemyHP", a player
// name, or an energy type's name ("Mana", "Rage").
struct BarTypes {
    std::string barType;
    std::string barSprite;
    engine::Handle<engine::Image> barTargetImage;
};

// One unit on the battle board: a hero (unit type "Units") or another unit such as an obstacle. It
// stands on a cell, keeps the unit's record up to date as results arrive (health, energy, status) and
// plays the unit's steps, attacks, hurt reactions, skill and death as visual sequences: on its own
// queue, or on the battle controller's attacks, skills, effects and general queues.
//
// Every sequence checks, when it resumes, that its view is not being destroyed (a reset or its own
// death), and then ends without effect.
class UnitView : public engine::Behaviour {
public:
    // The battle interface's row update, for heroes: the unit's record and its unit type.
    using UpdateInfo = std::function<void(const protocol::CharacterData&, const std::string&)>;

    static constexpr const char* kTemplate = "Prefabs/Unit";
    static constexpr const char* kHeroType = "Units";
    // The stat types of the floating numbers.
    static constexpr const char* kHealth = "Health";
    static constexpr const char* kMana = "Mana";
    static constexpr const char* kAllyHP = "AllyHP";
    static constexpr const char* kEnemyHP = "EnemyHP";
    static constexpr const char* kEffectsFolder = "Effects Data/";

    // Timings of the sequences, in seconds of game time.
    static constexpr double kStepSeconds = 0.5;
    static constexpr double kAttackSeconds = 0.25;
    static constexpr double kAttackTravelSeconds = 0.5;
    static constexpr double kAttackEffectSeconds = 0.2;
    static constexpr double kHitSeconds = 0.15;
    static constexpr double kSkillSeconds = 0.2;
    static constexpr double kDieSeconds = 0.25;
    // Heroes stand this much above their cell's centre.
    static constexpr float kHeroRaise = 0.3f;

    // Set on the template.
    engine::Handle<engine::Object> unitUI; // bars, level and name
    engine::Handle<engine::Slider> healthBar;
    engine::Handle<engine::Slider> energyBar;
    engine::Handle<engine::Text> levelText;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Object> statNumbersParent;
    std::string statNumberPrefab = "Prefabs/StatNumber";
    engine::Handle<engine::Object> effectParent;
    std::string effectViewPrefab = "Prefabs/EffectView";
    std::vector<BarTypes> barTypes;

    void Start() override;

    // Set-up of a hero record and of another unit's record; the view stands on the cell at row and
    // column when there is one.
    void SetupUnitView(const protocol::CharacterData& characterData,
                       std::optional<protocol::UnitDetails> unitDetails, const std::string& type, int row,
                       int column, protocol::Direction direction, UpdateInfo updateInfo,
                       const std::string& playerName);
    void SetupUnitView(const protocol::UnitData& unitData, std::optional<protocol::UnitDetails> unitDetails,
                       const std::string& type, int row, int column, protocol::Direction direction,
                       UpdateInfo updateInfo, const std::string& playerName);

    void SetGuid(std::string guid) { guid_ = std::move(guid); }
    const std::string& Guid() const { return guid_; }

    // The unit's record: its CharacterData for a hero record.
    const protocol::UnitData& Data() const;
    // The hero record, shared with the battle interface's row of it; none for other units.
    std::shared_ptr<const protocol::CharacterData> CharacterRecord() const { return character; }
    const protocol::UnitData& DefaultUnitData() const { return defaultUnitData; }
    int Energy() const { return energy; }
    Cell* CurrentCell() const;
    const std::optional<protocol::UnitDetails>& Details() const { return unitDetails; }
    const std::string& UnitType() const { return unitType; }
    bool IsHero() const { return unitType == kHeroType; }
    protocol::Direction GetDirection() const { return direction; }
    std::string GetUnitName() const;
    // The key of the health bar's look: "AllyHP", "EnemyHP" or the owner's player name.
    const std::string& BarType() const { return barType; }
    engine::Object* UnitObject() const;
    // The effect icons on show, in the order the effects were put on.
    std::vector<EffectView*> EffectViews() const;
    // The floating number on show for a stat type, or none.
    StatNumber* GetStatNumber(const std::string& type) const;
    std::size_t StatNumberCount() const { return stateNumbers.size(); }
    const SequenceQueue& coroutines() const { return queue; }

    // Results, as the unit-view registry applies them.
    void TakeDamage(int value, int finalValue, const std::string& type, protocol::Source source);
    void Heal(int value, int finalValue, const std::string& type);
    void GainEnergy(int value, int finalValue, const std::string& type);
    void Move(const std::vector<protocol::Vector2>& movementPath);
    void Attack(const std::vector<protocol::Vector2>& targets, protocol::Source source);
    void AddEffect(const protocol::EffectData& effectData, const std::string& effectName,
                   const protocol::CharacterData& characterData);
    void RemoveEffect(const protocol::EffectData& effectData, const std::string& effectName,
                      const protocol::CharacterData& characterData);
    void ActiveEffect(const std::string& effectName, const protocol::CharacterData& characterData);
    // Frees the cell at once; the death sequence on the general queue calls onDespawn and destroys
    // the view.
    void OnUnitDeath(std::function<void()> onDespawn);
    void OnUnitCastSkill(const std::vector<Cell*>& cells);
    void UpdateStatus(const protocol::CharacterData& characterData);
    // Heroes turn toward cell.
    void UpdateDirection(const Cell& cell);
    void UpdateRotation(protocol::Direction facing);
    protocol::Direction GetCellDirection(const Cell& cell) const;
    void EnqueueVFXCoroutine(engine::Routine vfxCoroutine);
    // Shows the energy bar; a hero's bar takes the look of its energy type.
    void EnableEnergyBar();
    // Creates the model from its template under the view. Dressing a hero's model in its items hangs
    // here, and is not done yet: the model is drawn as its template makes it.
    void SetupUnitModel(const std::string& modelPath, engine::Vector3 position);
    void SetUnitUIState(bool state);

    void AddStatNumber(int value, const std::string& type);
    // Clamped to 0 … maxHP; the bar is empty for a record without hit points.
    void UpdateHealth(int finalValue);
    // Clamped to 0 … 100.
    void UpdateEnergy(int finalValue);

    // The contents of the template "Prefabs/Unit".
    static UnitView& Build(engine::Object& root);

private:
    void Setup(std::optional<protocol::UnitDetails> details, const std::string& type, int row, int column,
               protocol::Direction facing, UpdateInfo update, const std::string& playerName);
    protocol::UnitData& Record();
    void DressModel();
    bool Gone() const;
    void Trigger(const char* trigger);
    void PlaySound(const std::string& clip);
    void NotifyInfo();
    void ShowHealth();
    void ShowEnergy();
    void CopyCombatValues(const protocol::CharacterData& characterData);
    void ApplyBarType(const std::string& key);
    EffectView* FindEffect(const std::string& effectName) const;
    static std::optional<protocol::EffectDetails> LoadEffectDetails(const std::string& effectName);

    engine::Routine AnimateMove(engine::Vector3 position);
    engine::Routine AnimateAttack(std::vector<protocol::Vector2> targets);
    engine::Routine AnimatateAttackEffect(engine::Handle<engine::Object> attackEffect,
                                          engine::Vector3 position);
    engine::Routine DelayedTakeDamage(int value, int finalValue, std::string type);
    engine::Routine AnimateSkill(std::vector<engine::Handle<Cell>> cells);
    engine::Routine AnimateDeath(std::function<void()> onDespawn);
    engine::Routine DelayedAddEffect(protocol::EffectData effectData, std::string effectName,
                                     protocol::CharacterData characterData);
    engine::Routine DelayedRemoveEffect(std::string effectName, protocol::CharacterData characterData);
    engine::Routine DelayedActivateEffect(std::string effectName, protocol::CharacterData characterData);

    std::string guid_;
    std::shared_ptr<protocol::CharacterData> character; // a hero record
    protocol::UnitData unit;                            // any other unit's record
    protocol::UnitData defaultUnitData;
    int energy = 0;
    engine::Handle<Cell> currentCell;
    std::optional<protocol::UnitDetails> unitDetails;
    std::string unitType;
    protocol::Direction direction = protocol::Direction::Right;
    UpdateInfo updateInfo;
    std::string barType;
    engine::Handle<engine::Object> unitObject;
    engine::Handle<engine::Animator> animator;
    std::vector<engine::Handle<EffectView>> effectViews;
    std::map<std::string, engine::Handle<StatNumber>> stateNumbers;
    SequenceQueue queue;
    SequenceQueue::Gate waitWhileVFXIsZero = [this] { return queue.empty(); };
};

} // namespace game
