// An answer without a result, for every call that puts up the shared overlay or holds a screen busy:
// the overlay comes down, the screen's button can be pressed again, and the log names the function.
#include "HeroTestWorld.h"

#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "heroes/ArmoryManager.h"
#include "heroes/CraftingController.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/ItemDB.h"
#include "heroes/MergeController.h"
#include "missions/Mission.h"
#include "protocol/CurrencyKeys.h"

#include <gmock/gmock.h>

#include <functional>

namespace heroes_test {
namespace {

using game::LoadingManager;

// Brings the game to the point where a screen can be opened and a button pressed, and offers
// helpers to stock the player beforehand.
struct ResultlessWorld : HeroWorld {
    // The engine runs on after the three loads so that their work can finish. This happens before
    // the test arms the missing result, so the loads are not affected by it.
    ResultlessWorld() {
        LoadTitleItems();
        CharactersDataManager::LoadStoreItems({});
        CharactersDataManager::LoadCharacterBaseData();
        engine.RunFor(1.0);
    }
    // Waits for the callback instead of a fixed time, then runs a little longer for whatever
    // follows the update.
    void Refresh() {
        bool done = false;
        PlayfabManager::Instance()->UpdatePlayerInventory([&](const auto&) { done = true; });
        ASSERT_TRUE(engine.RunUntil([&] { return done; }, 3.0));
        engine.RunFor(0.5);
    }
    void Give(const std::string& code, int amount) {
        ASSERT_TRUE(Inventory().AddCurrency(code, amount).ok());
    }
    // Grants the copies one by one, so each is a grant of its own and a failure is reported at the
    // copy that caused it.
    void GiveItem(const std::string& itemId, int copies = 1) {
        for (int copy = 0; copy < copies; ++copy)
            ASSERT_TRUE(Inventory().GrantItem("Weapons", itemId).ok());
    }
    // Refreshes before opening, so items and currency granted just before are known when the
    // screen builds itself. The screen component is looked up on the root object that has the
    // scene's name. A missing scene, root or component gives a failed expectation and a null
    // result.
    template <class Screen> Screen* Open(const char* scene) {
        Refresh();
        LoadingManager::Instance()->Open(scene);
        engine.RunFor(1.0);
        engine::Scene* loaded = engine.scenes().GetSceneByName(scene);
        engine::Object* root = loaded ? loaded->FindRoot(scene) : nullptr;
        Screen* screen = root ? root->template GetComponent<Screen>() : nullptr;
        EXPECT_NE(screen, nullptr) << scene;
        return screen;
    }
    // A button counts as usable only if it exists, accepts input and is shown, including its
    // parents. An interactable button in a hidden panel does not pass.
    static bool Usable(const engine::Handle<engine::Button>& button) {
        return button && button->interactable && button->gameObject().activeInHierarchy();
    }
};

// The name serves twice: it tells the backend which call to answer without a result, and it is
// what the log line must contain.
struct Row {
    std::string function;
    // Arranges and presses; answers the check that the screen can be used again (none: no screen).
    std::function<std::function<bool()>(ResultlessWorld&)> press;
};

// Rows that only call PlayfabManager return an empty function, since there is no screen to check.
// The others return a check that is run after the answer has been handled.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows{
        {"SubstractCurrency",
         [](ResultlessWorld&) {
             PlayfabManager::Instance()->SubstractCurrency(10, protocol::CurrencyKeys::GD);
             return std::function<bool()>();
         }},
        {"ClaimWithdraw",
         [](ResultlessWorld&) {
             PlayfabManager::Instance()->ClaimWithdraw();
             return std::function<bool()>();
         }},
        {"StartTownQuest",
         [](ResultlessWorld&) {
             PlayfabManager::Instance()->StartTownQuest(0);
             return std::function<bool()>();
         }},
        {"ClaimTownQuest",
         [](ResultlessWorld&) {
             PlayfabManager::Instance()->ClaimTownQuest(0);
             return std::function<bool()>();
         }},
        {"RedeemCode",
         [](ResultlessWorld&) {
             PlayfabManager::Instance()->RedeemCode("WELCOME500");
             return std::function<bool()>();
         }},
        {"StartGameDev",
         [](ResultlessWorld&) {
             // The call is StartGame, but the function expected in the log is "StartGameDev".
             PlayfabManager::Instance()->StartGame({1, protocol::GameMode::Stage});
             return std::function<bool()>();
         }},
        {"ClaimMissionReward",
         [](ResultlessWorld&) {
             game::MissionRecord record;
             record.name = "Code Breaker";
             auto mission = game::Mission::Create(record);
             // Held by shared pointer because both the failure callback and the returned check use
             // it after this lambda has ended.
             auto failed = std::make_shared<bool>(false);
             mission->ClaimRewards({}, [failed] { *failed = true; });
             // The claim's screen is told, so it can take its busy state down; the mission stays open.
             return std::function<bool()>([mission, failed] { return *failed && !mission->completed; });
         }},
        {"MergeItem",
         [](ResultlessWorld& w) {
             w.GiveItem("Sword_Common", 4);
             auto* forge = w.Open<game::MergeController>(game::MergeController::kSceneName);
             // Clicking the tiles puts the swords into the forge. Afterwards four available slots
             // show that they were released again.
             for (auto& tile : forge->mergeView.tiles)
                 tile.button->Click();
             // Gives the screen a frame to react to the selection before the merge button is
             // pressed.
             w.engine.RunFrames(1);
             EXPECT_TRUE(forge->mergeView.mergeButton->Click());
             return std::function<bool()>([forge] {
                 return forge->GetAvailableSlots() == 4 && !forge->mergeView.tiles.empty() &&
                        forge->mergeView.tiles.front().button->interactable;
             });
         }},
        {"BuyHero",
         [](ResultlessWorld& w) {
             w.Give("GM", 200);
             auto* panel = w.Open<game::HeroStoreManager>(game::HeroStoreManager::kPanelName);
             panel->SelectHero(static_cast<int>(protocol::HeroClass::Witch));
             // Checked before the press as well, so that the later check shows the button came
             // back and not that it was never available.
             EXPECT_TRUE(ResultlessWorld::Usable(panel->view.buyButtons[0]));
             panel->view.buyButtons[0]->onClick.Invoke();
             return std::function<bool()>(
                 [panel] { return ResultlessWorld::Usable(panel->view.buyButtons[0]); });
         }},
        {"SmeltItem",
         [](ResultlessWorld& w) {
             w.GiveItem("Sword_Common", 2);
             auto* armory = w.Open<game::ArmoryManager>(game::ArmoryManager::kSceneName);
             EXPECT_FALSE(armory->itemsHistory.empty());
             // Selects the first listed item through its toggle, which the smelt button needs. The
             // smelt button then only opens a popup, and the confirm button in it makes the second
             // press.
             armory->itemsHistory.begin()->second->ItemButton()->onValueChanged.Invoke(true);
             w.engine.RunFrames(1);
             EXPECT_TRUE(armory->smeltButton->Click());
             armory->gameObject().Find("SmeltPopup/SmeltConfirm")->GetComponent<engine::Button>()->Click();
             return std::function<bool()>([armory] { return ResultlessWorld::Usable(armory->smeltButton); });
         }},
        {"OpenShardChest",
         [](ResultlessWorld& w) {
             w.Give("RS", 60);
             auto* chests = w.Open<game::CraftingController>(game::CraftingController::kSceneName);
             EXPECT_TRUE(chests->craftingView.openButton->Click());
             return std::function<bool()>([chests] { return chests->craftingView.openButton->interactable; });
         }},
    };
    return rows;
}

// Takes each row through the same steps: arm the missing result, press, wait for the log line,
// then check overlay, button and log.
TEST(ResultlessAnswersTest, TheOverlayComesDownTheButtonStaysUsableAndTheFunctionIsNamed) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.function);
        // A new world per row keeps items, open screens and log lines of one call out of the next.
        ResultlessWorld w;
        // Armed before the press, because the press sends the request. Only the named function is
        // affected, so the inventory refresh inside Open() still gets its result.
        w.world.backend().NoResultNext(row.function);
        const auto usable = row.press(w);
        ASSERT_TRUE(w.engine.RunUntil(
            [&] { return w.world.log().Contains(row.function + " answered without a result"); }, 5.0));
        // The log line may appear before the screen has settled, so a further second passes before
        // the state is checked.
        w.engine.RunFor(1.0);
        EXPECT_FALSE(PlayfabManager::Instance()->IsLoading());
        // Calling an empty std::function would throw, so rows without a screen skip this check.
        if (usable)
            EXPECT_TRUE(usable());
        // The missing result is logged but does not count as a fault, so a fault found here comes
        // from something else that went wrong while handling it.
        EXPECT_TRUE(w.world.log().Faults().empty());
    }
}

} // namespace
} // namespace heroes_test
