/*
 * Fills one row of the arena history from a protocol::ArenaHistory record. Build creates the
 * widgets and stores them in the row's handles. Setup then writes the record into them, adds icons
 * for up to kHeroesShown units of the signed-in player's side and binds the button to the caller's
 * callback. Build has to come first, since Setup reaches the widgets only through those handles.
 */
#include "community/MatchHistoryView.h"

#include "backend/Profile.h"
#include "battle/DamageDoneIcon.h"
#include "battle/GameController.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

void MatchHistoryView::Setup(const protocol::ArenaHistory& arenaHistory,
                             std::function<void(const protocol::ArenaHistory&)> onClick) {
    engine::Write(date, arenaHistory.date);
    engine::Write(trophiesChange, std::to_string(arenaHistory.trophiesChange));
    engine::Show(defeat, !arenaHistory.win);
    engine::Show(victory, arenaHistory.win);

    // An unknown player id becomes an empty string, which both tests below reject; otherwise a
    // side with an empty id would pass for the player's own.
    const std::string playerId = Profile::GetProfileData().playerId.value_or("");
    const protocol::DamageDoneData* own = nullptr;
    if (!playerId.empty() && arenaHistory.playerOneDamageDoneData.playerId == playerId)
        own = &arenaHistory.playerOneDamageDoneData;
    else if (!playerId.empty() && arenaHistory.playerTwoDamageDoneData.playerId == playerId)
        own = &arenaHistory.playerTwoDamageDoneData;
    GameManager* manager = GameManager::Instance();
    if (own && manager && heroesParent.Get()) {
        // A side with five units shows the first three and one with two shows both, so the loop
        // never reads past unitDamages.
        const std::size_t shown = std::min(own->unitDamages.size(), kHeroesShown);
        for (std::size_t i = 0; i < shown; ++i) {
            engine::Object* icon = manager->CreateGO(iconTemplate, heroesParent.Get());
            auto* view = icon ? icon->GetComponent<DamageDoneIcon>() : nullptr;
            if (!view)
                continue;
            // A unit without details still gets its icon, with an empty picture name.
            const auto details = GameController::LoadDetails(own->unitDamages[i].unitInfo.unitName);
            view->Setup(details ? details->rectIcon : std::string(), 0, false);
        }
    }

    if (engine::Button* button = openButton.Get()) {
        button->onClick.RemoveAllListeners();
        // The record and the callback are captured by copy, since the references passed to Setup
        // may be gone by the time of the click.
        button->onClick.AddListener([arenaHistory, onClick] {
            if (onClick)
                onClick(arenaHistory);
        });
    }
}

MatchHistoryView& MatchHistoryView::Build(engine::Object& root) {
    auto& view = root.AddComponent<MatchHistoryView>();
    view.iconTemplate = DamageDoneIcon::kTemplate;
    view.date = &engine::MakeText(root, "Date", "");
    view.trophiesChange = &engine::MakeText(root, "TrophiesChange", "0");
    engine::Object& victory = root.AddChild("Victory");
    engine::MakeText(victory, "VictoryLabel", "Victory");
    view.victory = &victory;
    engine::Object& defeat = root.AddChild("Defeat");
    engine::MakeText(defeat, "DefeatLabel", "Defeat");
    view.defeat = &defeat;
    view.heroesParent = &root.AddChild("Heroes");
    view.openButton = &engine::MakeButton(root, "DetailsButton", "Details");
    return view;
}

} // namespace game
