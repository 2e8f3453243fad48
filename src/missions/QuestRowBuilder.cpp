#include "missions/QuestRowBuilder.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/Mission.h"
#include "missions/RewardsInterpreter.h"

namespace game {

QuestRowView BuildQuestRow(engine::Object& parent, const Mission& mission, bool battlePass) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& root = parent.AddChild(mission.name);
    QuestRowView row;
    row.root = &root;
    row.progress = &engine::MakeText(root, "Progress", "");
    engine::Object& slot = root.AddChild("Reward");
    engine::Image& icon = engine::MakeImage(slot, "Icon", "");
    icon.described = true;
    row.rewardIcon = &icon;
    row.rewardAmount = &engine::MakeText(slot, "Amount", "");
    for (const auto& [picture, amount] : RewardsInterpreter::GetRewards(mission.reward)) {
        engine::Picture(row.rewardIcon, picture);
        engine::Write(row.rewardAmount, amount);
    }
    row.description = &engine::MakeText(root, "Description", terms.Translate(mission.description));
    if (battlePass) {
        engine::Button& reroll =
            engine::MakeButton(root, "RerollButton", terms.Translate("Quests/Reroll") + " " + mission.name);
        reroll.gameObject().AddChild("Icon");
        row.rerollPrice = &engine::MakeText(reroll.gameObject(), "Price", "");
        row.rerollButton = &reroll;
    }
    engine::Button& claim =
        engine::MakeButton(root, "ClaimButton", terms.Translate("Quests/Claim") + " " + mission.name);
    claim.gameObject().SetActive(false);
    row.claimButton = &claim;
    return row;
}

} // namespace game
