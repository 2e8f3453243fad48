#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/Enumerations.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Object;
class SpriteRenderer;
} // namespace engine

namespace game {

class UnitView;

// One look a cell can give a named effect: the local player's own (isAlly) or the other side's.
struct CellEffects {
    std::string effectName;
    bool isAlly = false;
    std::string effect; // the effect object's template
};

// One cell of the battle board, addressed by row and column: it shows the server's highlight, holds
// the named effects shown on it (the fog among them) and turns a tap into the battle controller's
// cell-click action. Made from the template "Prefabs/Cell" by the board.
class Cell : public engine::Behaviour {
public:
    // The time each skill effect shows on the cell, in seconds.
    static constexpr double kSkillEffectSeconds = 1;

    static constexpr const char* kTemplate = "Prefabs/Cell";
    static constexpr const char* kFog = "Fog";
    static constexpr const char* kFogEffect = "Cell Effects/Fog";

    engine::Handle<engine::SpriteRenderer> cellState; // the highlight picture
    std::vector<CellEffects> cellEffects;
    engine::Handle<engine::Object> effectParent;

    int Row() const { return row; }
    int Column() const { return column; }
    protocol::CellHighlight CurrentHighlight() const { return currentHighlight; }

    // The unit standing on the cell, or none.
    UnitView* CurrentUnit() const { return currentUnit.Get(); }

    void Setup(int row, int column);
    void AddUnit(UnitView& unitView);
    void RemoveUnit();
    void Highlight(protocol::CellHighlight cellHighlight);
    void RemoveHighlight();

    // A tap on the cell.
    void ClickAction();
    // In a tutorial battle only highlighted cells take taps.
    bool IgnoreClick() const;

    // Shows the look of effectName for the side of playerId once per effect and player.
    void AddEffect(const std::string& effectName, const std::string& playerId);
    void RemoveEffect(const std::string& effectName, const std::string& playerId);
    // The object shown for effectName and playerId, if any.
    engine::Object* EffectObject(const std::string& effectName, const std::string& playerId) const;

    // Shows each template in turn under the effect parent, for a second each; not queued.
    void AddSkillEffect(const std::vector<std::string>& effects);

    // Draws the fog shown on the cell under the units (inside) or over them.
    void FogUpdate(bool inside);

    // The picture of a highlight: "Cell State/" and the highlight's name.
    static std::string HighlightSprite(protocol::CellHighlight cellHighlight);

    // The contents of the template "Prefabs/Cell", and of its fog's template.
    static Cell& Build(engine::Object& root);
    static void BuildFogEffect(engine::Object& root);

private:
    bool ShowsFog() const;
    engine::Routine SkillEffects(std::vector<std::string> effects);

    int row = 0;
    int column = 0;
    protocol::CellHighlight currentHighlight = protocol::CellHighlight::Idle;
    engine::Handle<UnitView> currentUnit;
    std::map<std::pair<std::string, std::string>, engine::Handle<engine::Object>> effects;
};

} // namespace game
