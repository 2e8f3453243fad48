/*
 * Requests several ranked statistics from the backend and draws the replies into lists of reusable
 * rows. Showing the panel starts a refresh and subscribes to inventory updates, which start
 * further ones; hiding it ends the subscription. A refresh reads the player's id, makes sure the
 * lists have rows and sends one request per board. Replies arrive later through callbacks, which
 * check that the panel and the list still exist before FillBoard writes to them. BuildPanel
 * assembles the same structure in code, and FillBoard relies on the child order that BuildRow
 * gives a row.
 */
#include "community/LeaderBoards.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"

namespace game {

namespace {

constexpr int kPanelSortingOrder = 0;

// The statistic is both the name requested from the backend and the name FillBoard receives, the
// list names the object that holds the rows, and the title is the visible heading.
struct BoardSpec {
    const char* statistic;
    const char* list;
    const char* title;
};
// FillBoard compares the board name with "Trophies" to choose band pictures, so that text must
// stay the same in both places.
constexpr BoardSpec kBoards[] = {{"level", "levelRankItemParent", "Level"},
                                 {"Dungeon Level", "mineRankItemsParent", "Dungeon level"},
                                 {"Trophies", "ArenaRankItemParent", "Arena trophies"},
                                 {"BossDamageLevel", "BossRankItemParent", "Boss damage"},
                                 {"Pve_Event", "pveRankItemParent", "PvE event"},
                                 {"Pvp_Event", "pvpRankItemParent", "PvP event"}};

engine::Text* FirstText(engine::Object& object) {
    return object.GetComponentInChildren<engine::Text>(true);
}

} // namespace

void LeaderBoards::OnEnable() {
    UpdateLeaderBoard();
    if (PlayfabManager* requests = PlayfabManager::Instance()) {
        // The subscription holds a handle instead of a bare pointer, so an update that arrives
        // after the panel is destroyed does nothing.
        const engine::Handle<LeaderBoards> self(this);
        systemUpdate_ = requests->AddOnSystemUpdate([self](const platform::backend::GetUserInventoryResult&) {
            if (LeaderBoards* panel = self.Get())
                panel->UpdateLeaderBoard();
        });
        // Set just when a subscription was made, so that OnDisable does not try to remove a token
        // that was never obtained.
        listening_ = true;
    }
}

void LeaderBoards::OnDisable() {
    if (!listening_)
        return;
    // Cleared even if the request layer has gone by now, so the next OnEnable starts from a clean
    // state.
    listening_ = false;
    if (PlayfabManager* requests = PlayfabManager::Instance())
        requests->RemoveOnSystemUpdate(systemUpdate_);
}

void LeaderBoards::UpdateLeaderBoard() {
    // Read again on each refresh, so a login under another id is picked up. FillBoard uses this
    // value when a reply arrives.
    userID = engine::Engine::Current().prefs().GetString(LoginManager::kPlayerIdPref);
    for (const Board& board : boards)
        GetLeaderboard(board.statistic, board.itemParent);
}

void LeaderBoards::PrepareRows(engine::Object& itemParent) const {
    // More than one child means the rows were added earlier, which makes repeated refreshes
    // harmless. A list with just its template grows from 1 child to 101 when 100 rows can be made.
    if (itemParent.childCount() > 1)
        return;
    auto& resources = engine::Engine::Current().resources();
    for (int i = 0; i < playersCountToDisplay; ++i)
        if (engine::Object* row = resources.Instantiate(rowTemplate, &itemParent))
            row->SetActive(false);
}

void LeaderBoards::GetLeaderboard(const std::string& leaderBoardName,
                                  const engine::Handle<engine::Object>& itemParent) {
    engine::Object* parent = itemParent.Get();
    auto* backend = PlayfabManager::Backend();
    if (!parent || !backend)
        return;
    // Rows must exist before the reply is drawn, because FillBoard skips places that have no
    // child.
    PrepareRows(*parent);
    const engine::Handle<LeaderBoards> self(this);
    // Asks for places from 0 up to the display count. The name and the parent's handle are
    // captured by value, since the caller's references may be gone when the answer comes.
    backend->GetLeaderboard(
        leaderBoardName, 0, playersCountToDisplay,
        [self, leaderBoardName,
         itemParent](const std::vector<platform::backend::PlayerLeaderboardEntry>& entries) {
            LeaderBoards* panel = self.Get();
            engine::Object* list = itemParent.Get();
            if (panel && list)
                panel->FillBoard(leaderBoardName, *list, entries);
        },
        [leaderBoardName](const platform::backend::BackendError& error) {
            engine::Log::Warning("The board {} could not be read: {}", leaderBoardName, error.message);
        });
}

void LeaderBoards::FillBoard(const std::string& leaderBoardName, engine::Object& itemParent,
                             const std::vector<platform::backend::PlayerLeaderboardEntry>& entries) const {
    for (const auto& entry : entries) {
        // The sign is tested before the conversion to an unsigned index. An empty list therefore
        // rejects every place.
        if (entry.Position < 0 || static_cast<std::size_t>(entry.Position) >= itemParent.childCount()) {
            engine::Log::Warning("The board {} answered place {} past its {} rows; skipped", leaderBoardName,
                                 entry.Position, itemParent.childCount());
            continue;
        }
        const auto place = static_cast<std::size_t>(entry.Position);
        // The template is child 0 and serves the first place itself, so place 99 uses child 99.
        engine::Object& row = itemParent.child(place);
        row.SetActive(true);
        engine::Object* nameObject = row.Find("RankedPlayerName");
        engine::Text* name = nameObject ? nameObject->GetComponent<engine::Text>() : nullptr;
        if (name) {
            name->text = entry.DisplayName;
            // Rows are reused between refreshes, so the normal name and colour are restored first.
            // Without this, a row that once showed the player would keep the highlight after
            // someone else took its place.
            name->color = kNameColor;
        }
        // The value holder is found by position, not by name: it must be the row's third child,
        // with the value text as its own first child.
        if (row.childCount() > 2) {
            engine::Object& holder = row.child(2);
            if (holder.childCount() > 0)
                if (auto* value = holder.child(0).GetComponent<engine::Text>())
                    value->text = std::to_string(entry.StatValue);
            if (leaderBoardName == "Trophies")
                if (const auto band = RankView::Find(rankViews, entry.StatValue))
                    if (auto* picture = holder.GetComponent<engine::Image>())
                        picture->sprite = band->rankIcon;
        }
        if (engine::Object* border = row.Find("RankBorder")) {
            // Places count from 0 and shown ranks from 1, so place 0 reads "1".
            if (engine::Text* rank = FirstText(*border))
                rank->text = std::to_string(entry.Position + 1);
            if (auto* image = border->GetComponent<engine::Image>(); image && !ranksSprites.empty())
                image->sprite = ranksSprites[std::min(place, ranksSprites.size() - 1)];
        }
        // Runs after the general name and colour so that it overrides them. An empty userID is
        // excluded, as it would otherwise match an entry whose id is empty.
        if (name && !userID.empty() && entry.PlayFabId == userID) {
            name->text = entry.DisplayName + kYou;
            name->color = kOwnColor;
        }
    }
}

// The order of creation matters: name, border, then value, because FillBoard takes the value as
// child 2. The name and border are looked up by their object names, which must not change either.
void LeaderBoards::BuildRow(engine::Object& root) {
    engine::MakeText(root, "RankedPlayerName", "");
    engine::Image& border = engine::MakeImage(root, "RankBorder", "");
    border.described = true;
    engine::MakeText(border.gameObject(), "Rank", "");
    engine::Image& holder = engine::MakeImage(root, "Value", "");
    holder.described = true;
    engine::MakeText(holder.gameObject(), "ValueText", "");
}

void LeaderBoards::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>().sortingOrder = kPanelSortingOrder;
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Leaderboards");
    auto& panel = root.AddComponent<LeaderBoards>();
    panel.ranksSprites = {"RankBorder_Gold", "RankBorder_Silver", "RankBorder_Bronze", "RankBorder_Plain"};
    panel.rankViews = RankView::Bands();
    auto& resources = engine::Engine::Current().resources();
    for (const BoardSpec& spec : kBoards) {
        engine::Object& board = root.AddChild(std::string(spec.title));
        engine::MakeText(board, "BoardTitle", spec.title);
        engine::Object& list = board.AddChild(spec.list);
        // The first row comes from the registered template; if there is none, an equivalent one is
        // built by hand. Either way the list starts with one child, as PrepareRows expects.
        if (!resources.Instantiate(kRowTemplate, &list))
            BuildRow(list.AddChild("Row"));
        panel.boards.push_back({spec.statistic, engine::Handle<engine::Object>(&list)});
    }
    // The listener captures nothing and closes the panel by its scene name, so it holds no
    // reference to the panel.
    engine::MakeButton(root, "CloseButton", "Close").onClick.AddPersistentListener([] {
        SoundManager::PlayEffect("Click");
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Close(kSceneName);
    });
}

} // namespace game
