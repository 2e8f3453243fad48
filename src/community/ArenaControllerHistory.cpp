// The arena panel's match history and its details popup.
#include "backend/PlayfabManager.h"
#include "community/ArenaController.h"
#include "community/HeroHistoryView.h"
#include "community/MatchHistoryView.h"
#include "core/GameManager.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"

#include <algorithm>

namespace game {

// Reads the stored games and adds a row for each. Rows already under historyParent are not
// cleared, so a second call on the same panel would list the games twice; it belongs to the first
// showing only.
void ArenaController::SetupMatchHistory() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<ArenaController> self(this);
    backend->GetUserReadOnlyData(
        {protocol::kArenaHistoriesKey},
        [self](const platform::backend::UserData& data) {
            ArenaController* panel = self.Get();
            if (!panel)
                return;
            const std::string* stored = platform::backend::FindValue(data, protocol::kArenaHistoriesKey);
            // Stays empty when the key is missing, so a player without games gets an empty list
            // and no error.
            std::vector<protocol::ArenaHistory> games;
            if (stored) {
                auto read = engine::JsonHelper::FromJson<protocol::ArenaHistory>(*stored);
                if (!read) {
                    engine::Log::Error("The arena history does not read: {}", read.error());
                    // Leaving here keeps arenaHistories and the rows as they were.
                    return;
                }
                games = std::move(read).value();
            }
            // Turns the stored order round, so the entry stored last is listed first: A, B, C
            // becomes C, B, A.
            std::reverse(games.begin(), games.end());
            // Stored before the manager and the parent are tested, so the games can be read from
            // the panel even when no rows can be made.
            panel->arenaHistories = std::move(games);
            GameManager* manager = GameManager::Instance();
            if (!manager || !panel->historyParent)
                return;
            for (const protocol::ArenaHistory& game : panel->arenaHistories) {
                engine::Object* row = manager->CreateGO(panel->historyRow, panel->historyParent.Get());
                auto* view = row ? row->GetComponent<MatchHistoryView>() : nullptr;
                if (!view)
                    continue;
                view->Setup(game, [self](const protocol::ArenaHistory& chosen) {
                    if (ArenaController* again = self.Get())
                        again->OnHistoryClick(chosen);
                });
            }
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Warning("The arena history could not be read: {}", error.message);
        });
}

// Fills the details popup from one record and swaps it in for the list. The hero rows of the
// record shown before must go first, or the new ones would be added below them.
void ArenaController::OnHistoryClick(const protocol::ArenaHistory& arenaHistory) {
    // The rows of an earlier record are hidden at once and go at the end of the frame.
    for (const auto* parent : {&playerOneHistoryParent, &playerTwoHistoryParent})
        if (engine::Object* object = parent->Get()) {
            for (std::size_t i = 0; i < object->childCount(); ++i)
                object->child(i).SetActive(false);
            engine::DestroyChildren(*parent);
        }
    engine::Write(matchDate, arenaHistory.date);
    // A loss carries its minus sign, but a gain gets no plus: -12 is written "-12" and 25 is
    // written "25".
    engine::Write(trophiesChange, std::to_string(arenaHistory.trophiesChange));
    engine::Show(victoryObject, arenaHistory.win);
    engine::Show(defeatObject, !arenaHistory.win);
    engine::Write(playerOneName, arenaHistory.playerOneDamageDoneData.playerName);
    engine::Write(playerTwoName, arenaHistory.playerTwoDamageDoneData.playerName);
    GameManager* manager = GameManager::Instance();
    // Makes the hero rows of one side. It captures by reference and is used only within this call.
    // Without a manager or a parent that side stays empty, while the names and the result are
    // still shown.
    const auto fill = [&](const protocol::DamageDoneData& side,
                          const engine::Handle<engine::Object>& parent) {
        if (!manager || !parent)
            return;
        // At most kHeroesShown rows are made. A side with fewer entries gets just as many rows as
        // it has, and the index never passes the end of unitDamages.
        const std::size_t shown = std::min(side.unitDamages.size(), MatchHistoryView::kHeroesShown);
        for (std::size_t i = 0; i < shown; ++i) {
            engine::Object* row = manager->CreateGO(heroRow, parent.Get());
            if (auto* view = row ? row->GetComponent<HeroHistoryView>() : nullptr)
                view->Setup(side.unitDamages[i]);
        }
    };
    fill(arenaHistory.playerOneDamageDoneData, playerOneHistoryParent);
    fill(arenaHistory.playerTwoDamageDoneData, playerTwoHistoryParent);
    // The swap comes last, when the popup is already filled. The Back button made in BuildHistory
    // reverses it.
    engine::Show(historyPopup, false);
    engine::Show(historyDetailsPopup, true);
}

} // namespace game
