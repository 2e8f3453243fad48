#pragma once

#include "missions/QuestManager.h"

namespace engine {
class Object;
}

namespace game {

class Mission;

// A mission row of the quests screen under parent, named after the mission: its reward slot (the last
// reward of the table, the slot holding one) and description written, the rest left to the screen.
// A battle-pass row has the reroll button.
QuestRowView BuildQuestRow(engine::Object& parent, const Mission& mission, bool battlePass);

} // namespace game
