/*
 * Builds the object tree of the daily missions and stores in the component the handles that
 * MissionPanel works with later. No mission state is known here: the claim buttons, the
 * complete-all button and the check marks start hidden, and MissionPanel shows them when the slots
 * call for it. MissionPanel finds cards and claim buttons by position, so the order of creation
 * matters.
 */
#include "missions/DailyMissions.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <array>
#include <string>

namespace game {

namespace {

// What each slot asks of the player.
constexpr std::array<const char*, DailyMissions::kCards> kMissionTerms{
    "DailyMission_TownQuest1", "DailyMission_TownQuest2", "DailyMission_TownQuest3",
    "DailyMission_TownQuest4", "DailyMission_FoodAdvert"};

} // namespace

DailyMissions& DailyMissions::Build(engine::Object& parent) {
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Object& root = parent.AddChild("DailyMissions");
    auto& missions = root.AddComponent<DailyMissions>();
    engine::MakeText(root, "Title", terms.Translate("Daily_Missions"));
    engine::Object& cards = root.AddChild("Cards");
    missions.missionCardsParent = &cards;
    // Slot number, card position and index into kMissionTerms are the same i: slot 2 is the third
    // child, "Mission2", with the text of DailyMission_TownQuest3.
    for (std::size_t i = 0; i < kCards; ++i) {
        // Children in this order: picture, title, reward, claim button.
        engine::Object& card = cards.AddChild("Mission" + std::to_string(i));
        engine::MakeImage(card, "Icon", "DailyMission");
        engine::MakeText(card, "Title", terms.Translate(kMissionTerms[i]));
        engine::MakeText(card, "Reward", terms.Translate("DailyMission_Reward"));
        // Made fourth, the button lands at child index 3, which is kClaimButtonChild; an element
        // added before it would shift that index.
        engine::MakeButton(card, "ClaimButton", terms.Translate("Claim")).gameObject().SetActive(false);
    }
    missions.completeAllMissionText =
        &engine::MakeText(root, "CompleteAllText", terms.Translate("Daily_Mission_All"));
    engine::Button& completeAll = engine::MakeButton(root, "CompleteAllButton", terms.Translate("Claim"));
    completeAll.gameObject().SetActive(false);
    missions.CompleteAllButton = &completeAll;
    engine::Object& marks = root.AddChild("CheckMarks");
    engine::MakeText(marks, "Label", "✓ ✓ ✓");
    marks.SetActive(false);
    missions.completeAllMissionRewardCheckMarks = &marks;
    return missions;
}

} // namespace game
