// The live event's screens in the town over the sandbox's "demo" (6 eclipse tickets, 40 eclipse coins,
// 12 lanterns) and the repository's event content: the countdowns, the stage list with its unlocks and
// start, the buff side's windows, the two shops and the points races.
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/InMemoryDataBase.h"
#include "core/PopupHandler.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "heroes/ItemDB.h"
#include "heroes/PlayerInventory.h"
#include "protocol/EventBuffs.h"
#include "sandbox/backend/EventFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "world/Buff_Shop_EventsManager.h"
#include "world/EventStageView.h"
#include "world/EventsManager.h"
#include "world/ShopItemHandler.h"
#include "world/Shop_EventsManager.h"

#include <gtest/gtest.h>

#include <chrono>

namespace world_test {
namespace {

using namespace std::chrono_literals;
using game::Buff_Shop_EventsManager;
using game::EventStatusScreen;

// Reads month/day/year with a twelve-hour clock, such as 1/15/2026 11:30:00 PM, as a UTC moment.
engine::UtcTime Utc(const char* text) {
    return engine::FromInvariantText(text).value();
}

// The span is cut into whole days, hours and minutes and the seconds are dropped, so 59 s reads 0H
// 0M. A negative span keeps its sign in each part: -(26h + 5min) splits into -1 day, -2 hours and
// -5 minutes, and the day is left out because it is not above zero.
TEST(EventCountdownTest, TheCountdownShowsTheSpansComponentsWithDaysOnlyWhileADayIsLeft) {
    struct Case {
        engine::SystemClock::duration left;
        const char* text;
    };
    for (const Case& c : {Case{48h + 3h + 4min + 30s, "2D 3H 4M"}, Case{5h + 6min, "5H 6M"},
                          Case{59s, "0H 0M"}, Case{24h, "1D 0H 0M"}, Case{23h + 59min + 59s, "23H 59M"},
                          Case{-5min, "0H -5M"}, Case{-(26h + 5min), "-2H -5M"}})
        EXPECT_EQ(EventStatusScreen::CountdownText(c.left), c.text) << c.text;
}

TEST(EventBuffWindowsTest, AWindowOverMidnightIsOpenBothSidesOfItAndOpenedTheEveningBefore) {
    namespace buffs = protocol::event_buffs;
    // Lunar ends at an earlier time of day than it starts, which makes it run over midnight. Dusk
    // is an ordinary window within one day, written without seconds to show that both forms are
    // read.
    const protocol::PlayerBuff lunar{"Lunar", protocol::PlayerBuffType::Drops, 20, "22:00:00", "02:00:00"};
    const protocol::PlayerBuff dusk{"Dusk", protocol::PlayerBuffType::Resources, 10, "18:00", "20:00"};
    struct Case {
        const char* now;
        const char* open; // "" for none
        const char* opening;
    };
    for (const Case& c :
         {Case{"1/15/2026 11:30:00 PM", "Lunar", "1/15/2026 10:00:00 PM"},
          Case{"1/16/2026 1:00:00 AM", "Lunar", "1/15/2026 10:00:00 PM"},
          Case{"1/16/2026 2:00:00 AM", "Lunar", "1/15/2026 10:00:00 PM"},
          Case{"1/16/2026 2:00:01 AM", "", ""}, Case{"1/16/2026 7:00:00 PM", "Dusk", "1/16/2026 6:00:00 PM"},
          Case{"1/16/2026 10:00:00 AM", "", ""}}) {
        SCOPED_TRACE(c.now);
        // The end belongs to the window: at 2:00:00 Lunar is still open and one second later
        // nothing is.
        const auto open = buffs::OpenWindow({lunar, dusk}, Utc(c.now));
        EXPECT_EQ(open ? open->name : std::string(), c.open);
        if (open)
            EXPECT_EQ(engine::ToInvariantText(buffs::Opening(*open, Utc(c.now))), c.opening);
    }
    // An activation of last night's opening still counts after midnight, one of the night before does not.
    const protocol::PlayerBuff tonight{"Lunar", {}, 0, engine::ToBuffText(Utc("1/15/2026 11:00:00 PM")), ""};
    // This activation at 1:00 AM on the 15th belongs to the window that opened on the evening of
    // the 14th. Asked at 11:30 PM on the 15th, the current opening is 10:00 PM that day, so it no
    // longer counts.
    const protocol::PlayerBuff lastNight{"Lunar", {}, 0, engine::ToBuffText(Utc("1/15/2026 1:00:00 AM")), ""};
    // At 1:00 AM the current opening is 10:00 PM the evening before, and the activation at 11:00
    // PM came after it.
    EXPECT_TRUE(buffs::ActivatedInWindow({tonight}, lunar, Utc("1/16/2026 1:00:00 AM")));
    EXPECT_FALSE(buffs::ActivatedInWindow({lastNight}, lunar, Utc("1/15/2026 11:30:00 PM")));
    // Lunar's activation does not count for Dusk: the name differs, and it also lies before Dusk's
    // opening at 6:00 PM on the 16th.
    EXPECT_FALSE(buffs::ActivatedInWindow({tonight}, dusk, Utc("1/16/2026 7:00:00 PM")));
    // In turn: an hour past 23, a single part, a minute past 59, letters, four parts, and no text
    // at all.
    for (const char* bad : {"24:00:00", "7", "12:60", "ab:00", "1:2:3:4", ""})
        EXPECT_FALSE(buffs::TimeOfDay(bad)) << bad;
    // The windows must come as an array, so a lone object is refused.
    EXPECT_FALSE(buffs::ReadWindows(R"({"name":"Lunar"})"));
    // A start that is no time of day makes the reading fail as a whole.
    EXPECT_FALSE(buffs::ReadWindows(R"([{"name":"Lunar","start":"late","end":"02:00"}])"));
}

// Signs in the sandbox's demo player and gives the client what the town's event screens read: the
// title data, the event's stages and items, and the inventory. A test then opens the town itself,
// so it can first change the clock, a stored record or a title value.
struct EventScreensTest : ::testing::Test {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string player;
    std::vector<engine::Json> journal;

    EventScreensTest() {
        // The sink is set before the login so that the journal holds the backend calls from the
        // start.
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
        world.Open("Login");
        // The login answers through a callback, so the id is still empty when the call returns.
        // The engine has to run until it arrives, because the steps after it need the player.
        world.backend().LoginWithPlayFab(
            "demo", "orrindale",
            [&](const platform::backend::LoginResult& result) { player = result.PlayFabId; }, {});
        engine.RunUntil([&] { return !player.empty(); }, 2.0);
        engine.prefs().SetString(game::LoginManager::kPlayerIdPref, player);
        LoadTitleData();
        RefreshInventory();
    }

    // What the login reads of the title data for the event.
    void LoadTitleData() {
        // The sandbox's values are written over whatever the client's table holds under the same
        // keys.
        auto& table = game::LoginManager::titleData();
        for (const auto& [key, value] : world.sandbox().store().GetTitleData())
            table[key] = value;
        std::vector<protocol::LevelDetails> stages =
            engine::JsonHelper::FromJson<protocol::LevelDetails>(table["EventStages"]).value();
        game::InMemoryDataBase::CreateEventStages(stages);
        auto drops = engine::JsonHelper::FromJson<game::EventStageDrop>(table["EventDrops"]).value();
        auto shop = engine::JsonHelper::FromJson<game::ShopItemData>(table["EventShop"]).value();
        // Joins the weapons with the event's drops and shop items into the dictionary from which
        // the screens look up an item by its id.
        game::InMemoryDataBase::FillItemDictionaryAtLaunch(table["WeaponsDataLive"], drops, shop, {});
        engine.RunFor(0.5);
    }
    // Runs the engine until the client has read the inventory. A grant made on the backend shows
    // on the screens after this.
    void RefreshInventory() {
        bool read = false;
        game::PlayfabManager::Instance()->UpdatePlayerInventory(
            [&](const platform::backend::GetUserInventoryResult&) { read = true; });
        engine.RunUntil([&] { return read; }, 2.0);
    }
    // Loads the town and lets it run for half a second, so that its screens have asked the backend
    // and built their rows before a test reads them.
    void OpenTown() {
        engine.scenes().LoadScene("Town");
        engine.RunFor(0.5);
    }
    // Throws with the object's name when the object or its component is missing, which tells more
    // than a null dereference would.
    template <class T> T& ScreenOf(const char* name) {
        engine::Object* holder = engine.scenes().FindObject(name);
        if (!holder || !holder->GetComponent<T>())
            throw std::runtime_error(std::string("no screen ") + name);
        return *holder->GetComponent<T>();
    }
    Buff_Shop_EventsManager& EventScreen() {
        return ScreenOf<Buff_Shop_EventsManager>(Buff_Shop_EventsManager::kObjectName);
    }
    // Looks the row up in the screen's current list on each call, so a test that asks again after
    // an unlock reads the row as it is then. An index past the end throws through at().
    game::EventStageView& Row(Buff_Shop_EventsManager& screen, std::size_t i) {
        return *screen.StageRows().at(i)->GetComponent<game::EventStageView>();
    }
    // An empty handle counts as not shown. It asks for the object's own switch, so a hidden parent
    // makes no difference.
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object.Get()->activeSelf();
    }
    // A missing text reads as empty too, so a test that expects an empty string does not tell the
    // two apart.
    static std::string TextOf(const engine::Handle<engine::Text>& text) {
        return text.Get() ? text.Get()->text : "";
    }
    // The message of the pop-up while it is showing, otherwise empty. Comparing it with a refusal
    // text thus checks both that it opened and what it says.
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
    // Closes through the pop-up's own button, then runs a frame. With no pop-up showing it runs
    // the frame alone.
    void ClosePopup() {
        if (auto* popup = game::PopupHandler::Instance(); popup && popup->IsShowing())
            popup->view.button.Get()->Click();
        engine.RunFrames(1);
    }
    // The arguments of the backend calls with this name, in the order sent. A call without an
    // argument still adds a null entry, so the size of the list is the number of calls.
    std::vector<engine::Json> Calls(const std::string& name) const {
        std::vector<engine::Json> calls;
        for (const engine::Json& line : journal)
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == name)
                calls.push_back(line.contains("argument") ? line["argument"] : engine::Json());
        return calls;
    }
    // Needs both signs at once: the unlock button is there and play cannot be pressed. A row with
    // just one of them is not called locked, which is why the unlock test also checks the button
    // by itself.
    bool Locked(game::EventStageView& row) {
        return row.unlockButton.Get()->gameObject().activeSelf() && !row.playButton.Get()->interactable;
    }
};

// Six tickets at three a stage pay for two unlocks: 6 - 3 = 3, then 3 - 3 = 0. The third is
// refused and changes nothing.
TEST_F(EventScreensTest, TheStagesStartLockedAndAnUnlockTakesTicketsUntilTooFewAreLeft) {
    OpenTown();
    Buff_Shop_EventsManager& screen = EventScreen();
    ASSERT_TRUE(Shown(screen.openPanelButton));
    EXPECT_EQ(TextOf(screen.entriesText), "5");
    ASSERT_EQ(screen.StageRows().size(), 3u);
    const char* names[] = {"Dusk Orchard", "Moonlit Ford", "Umbral Keep"};
    const char* loot[] = {"Axe_Rare", "Staff_Epic", "Bow_Legendary"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TextOf(Row(screen, i).stageName), names[i]);
        EXPECT_EQ(Row(screen, i).possibleLoot.Get()->sprite, loot[i]);
        EXPECT_EQ(TextOf(Row(screen, i).costText), "3");
        EXPECT_TRUE(Locked(Row(screen, i)));
    }
    // The status: the countdown and its line.
    ASSERT_TRUE(Row(screen, 0).playButton.Get());
    screen.openPanelButton.Get()->GetComponent<engine::Button>()->Click();
    engine.RunFrames(1);
    EXPECT_TRUE(Shown(screen.eventPanel));
    EXPECT_EQ(TextOf(screen.tickets), "6");
    EXPECT_EQ(TextOf(screen.score), "40");
    EXPECT_TRUE(Shown(screen.countdownObject));
    EXPECT_EQ(TextOf(screen.countdownMessage), "The eclipse is rising");

    ASSERT_TRUE(Row(screen, 0).unlockButton.Get()->Click());
    engine.RunFor(0.5);
    // Stages are numbered from 1 while the rows count from 0, so row 0 asks for stage 1. The
    // number is sent as text.
    EXPECT_EQ(Calls("UnlockEventStage").back(), engine::Json("1"));
    EXPECT_FALSE(Locked(Row(screen, 0)));
    EXPECT_FALSE(Row(screen, 0).unlockButton.Get()->gameObject().activeSelf());
    EXPECT_TRUE(Locked(Row(screen, 1)));
    EXPECT_EQ(TextOf(screen.tickets), "3");
    // The third stage is opened while the second is still locked: an unlock needs the tickets, not
    // the stage before it.
    ASSERT_TRUE(Row(screen, 2).unlockButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_EQ(TextOf(screen.tickets), "0");
    ASSERT_TRUE(Row(screen, 1).unlockButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kTooFewTickets);
    EXPECT_TRUE(Locked(Row(screen, 1)));
    EXPECT_FALSE(Locked(Row(screen, 2)));
    // A refusal has to end the loading state as well, or the client would go on waiting.
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(EventScreensTest, PlayAsksForTheEventBattleOfTheStageInTheChosenModeAndTheBackendDecides) {
    OpenTown();
    Buff_Shop_EventsManager& screen = EventScreen();
    ASSERT_EQ(screen.StageRows().size(), 3u);
    screen.OpenEventPanel();
    // A locked stage's play button does nothing; the backend would refuse it anyway.
    EXPECT_FALSE(Row(screen, 0).playButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_TRUE(Calls("StartGameDev").empty());
    // Takes the stage's number, not the row's index, and opens the row clicked below.
    screen.UnlockLevel(1);
    engine.RunFor(0.5);
    ASSERT_TRUE(Row(screen, 0).playButton.Get()->Click());
    engine.RunFor(0.5);
    ASSERT_EQ(Calls("StartGameDev").size(), 1u);
    // The argument is a string that itself holds JSON. Parsing both sides compares the fields
    // without depending on their order or spacing.
    EXPECT_EQ(engine::Json::parse(Calls("StartGameDev").back().get<std::string>()),
              engine::Json::parse(R"({"level":1,"gameMode":7,"mineType":0,"stageType":0})"));
    ClosePopup(); // no game server runs here: the battle finds none, and the stage costs nothing
    // Hard mode changes stageType from 0 to 1 and nothing else in the request.
    screen.hardModeToggle.Get()->SetIsOn(true);
    // The stage can be played again at once, since the start that found no battle did not lock it.
    ASSERT_TRUE(Row(screen, 0).playButton.Get()->Click());
    engine.RunFor(0.5);
    EXPECT_EQ(engine::Json::parse(Calls("StartGameDev").back().get<std::string>()),
              engine::Json::parse(R"({"level":1,"gameMode":7,"mineType":0,"stageType":1})"));
}

TEST_F(EventScreensTest, ABrokenStoredRecordIsLoggedAndTheBackendsAnswerBuildsTheList) {
    // Both records are broken before the town opens, because the screen reads them while it is
    // being built.
    world.sandbox().store().SetData(player, sandbox::DataKind::ReadOnly, "EventPersonalData", "{broken",
                                    "Private", {});
    world.sandbox().store().SetData(player, sandbox::DataKind::ReadOnly, "Buffs", "[nope", "Private", {});
    OpenTown();
    Buff_Shop_EventsManager& screen = EventScreen();
    // The stage list still has its three rows, since the backend's answer fills it, and the
    // unreadable buffs count as none.
    EXPECT_EQ(screen.StageRows().size(), 3u);
    EXPECT_TRUE(screen.playerBuffs.empty());
    bool logged = false;
    // The bad record must leave an error in the log. That error is expected and is not among the
    // faults, so the loop below reports whatever faults there are by their messages.
    for (const auto& entry : world.log().Of(engine::LogType::Error))
        logged = logged || entry.message.find("does not read") != std::string::npos;
    EXPECT_TRUE(logged);
    for (const auto& fault : world.log().Faults())
        ADD_FAILURE() << fault.message;
}

TEST_F(EventScreensTest, TheBuffSideCountsToEachWindowAndOffersTheOpenOnesButtonOncePerOpening) {
    // 10:00 UTC: no window is open; Lunar opens at 22:00, Solar at 12:00, Dusk at 18:00.
    engine.clock().system().SetUtcNow(Utc("1/15/2026 10:00:00 AM"));
    // The clock is set before the town opens, so the screen already starts from ten in the
    // morning.
    OpenTown();
    Buff_Shop_EventsManager& screen = EventScreen();
    ASSERT_EQ(screen.buffCooldowns.size(), 3u);
    screen.OnBuffsClicked();
    EXPECT_TRUE(Shown(screen.buffPanel));
    // The fields keep their zeros until the first second has passed. Then Lunar, twelve hours
    // away, reads 11 : 59 : 59, Solar two hours away 1 : 59 : 59, and Dusk eight hours away 7 : 59
    // : 59.
    EXPECT_EQ(TextOf(screen.buffCooldowns[0]), "00:00:00");
    engine.RunFor(1.0);
    EXPECT_EQ(TextOf(screen.buffCooldowns[0]), "11 : 59 : 59");
    EXPECT_EQ(TextOf(screen.buffCooldowns[1]), "1 : 59 : 59");
    EXPECT_EQ(TextOf(screen.buffCooldowns[2]), "7 : 59 : 59");
    // No window open: the second button, and the backend's refusal.
    EXPECT_FALSE(screen.buffButtons[0].Get()->interactable);
    ASSERT_TRUE(screen.buffButtons[1].Get()->interactable);
    screen.buffButtons[1].Get()->Click();
    engine.RunFor(0.5);
    EXPECT_EQ(Popup(), sandbox::kNoBuffWindow);
    // The button goes off after the click even though the backend refused it.
    EXPECT_FALSE(screen.buffButtons[1].Get()->interactable);
    ClosePopup();

    // 23:30: Lunar is open; its activation starts the running buff's timer.
    engine.clock().system().SetUtcNow(Utc("1/15/2026 11:30:00 PM"));
    // Opening the buff side again works out the buttons anew from the clock, which has just been
    // moved.
    screen.OnBuffsClicked();
    ASSERT_TRUE(screen.buffButtons[0].Get()->interactable);
    screen.buffButtons[0].Get()->Click();
    engine.RunFor(0.5);
    EXPECT_FALSE(screen.buffButtons[0].Get()->interactable);
    ASSERT_EQ(screen.playerBuffs.size(), 1u);
    EXPECT_TRUE(screen.buffTimerRunning());
    engine.RunFor(1.0);
    // Lunar ends at 2:00, two and a half hours after 23:30. After the 1.5 seconds run since then
    // 2:29:58 is left. Comparing the first six characters leaves the seconds out, so the exact
    // frame does not matter.
    EXPECT_EQ(TextOf(screen.buffTime).substr(0, 6), "2 : 29");
    // 01:00 the next day: the same opening, so the button stays off.
    engine.clock().system().SetUtcNow(Utc("1/16/2026 1:00:00 AM"));
    // At 1:00 the current opening is still 22:00 the evening before, and the activation at 23:30
    // falls within it.
    screen.OnBuffsClicked();
    EXPECT_FALSE(screen.buffButtons[0].Get()->interactable);
}

TEST_F(EventScreensTest, BothShopsSellWhatThePlayerCanPayAndRefreshTheirRowsAfterASale) {
    OpenTown();
    Buff_Shop_EventsManager& screen = EventScreen();
    game::Shop_EventsManager& lanterns =
        ScreenOf<game::Shop_EventsManager>(game::Shop_EventsManager::kObjectName);
    ASSERT_EQ(screen.shopItems.size(), 3u);
    ASSERT_EQ(lanterns.shopItems.size(), 3u);
    screen.OpenEventPanel();
    screen.OnShopClicked();
    // 40 coins: the axe (20) yes, the staff (60) no; 12 lanterns: exactly the bow's price.
    const bool allowed[] = {true, false, true};
    // The same pattern holds in both shops, though they sell for different currencies. A price
    // equal to what the player holds can still be paid.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(screen.shopItems[i].Get()->buyButton.Get()->interactable, allowed[i]) << i;
        EXPECT_EQ(lanterns.shopItems[i].Get()->buyButton.Get()->interactable, allowed[i]) << i;
    }
    EXPECT_EQ(screen.shopItems[0].Get()->currencyIcon.Get()->sprite, "EclipseCoin");
    EXPECT_EQ(TextOf(lanterns.score), "12");
    screen.OnInfoClicked(game::InMemoryDataBase::ShopItemDatas()[0]);
    EXPECT_TRUE(Shown(screen.infoPanel));
    // The panel shows the weapon's name from the item data, not the id the shop sells it under.
    EXPECT_EQ(TextOf(screen.itemName), game::PlayerInventory::GetItemDataBase("Axe_Rare")->weaponName);

    ASSERT_TRUE(screen.shopItems[0].Get()->buyButton.Get()->Click());
    engine.RunFor(1.0);
    // The request names the item and sends a price of 0, yet the score falls from 40 to 20, so the
    // amount charged does not come from the client. The argument is compared as text, so the order
    // of its fields counts here.
    EXPECT_EQ(
        Calls("PurchaseItem").back(),
        engine::Json(
            R"({"CatalogVersion":"Weapons","CharacterId":"","ItemId":"Axe_Rare","Price":0,"StoreId":"","VirtualCurrency":""})"));
    EXPECT_EQ(TextOf(screen.score), "20");
    EXPECT_TRUE(screen.shopItems[0].Get()->buyButton.Get()->interactable); // 20 left, the price exactly
    // The second axe costs the remaining 20 exactly. With nothing left, the refreshed row switches
    // its button off.
    ASSERT_TRUE(screen.shopItems[0].Get()->buyButton.Get()->Click());
    engine.RunFor(1.0);
    EXPECT_EQ(TextOf(screen.score), "0");
    EXPECT_FALSE(screen.shopItems[0].Get()->buyButton.Get()->interactable);
    // A purchase the backend refuses shows its message and charges nothing.
    screen.OnBuyClicked(game::InMemoryDataBase::ShopItemDatas()[1]);
    // The staff's handler was called directly, because its button is off at this balance. The
    // refusal therefore comes from the backend and not from the screen.
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), sandbox::kEventFundsShort);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    ClosePopup();
    // The bow takes the twelve lanterns exactly, 12 - 12 = 0, and its button goes off with the
    // refresh.
    lanterns.OnBuyClicked(game::InMemoryDataBase::ShopItemDatas()[2]);
    engine.RunFor(1.0);
    EXPECT_EQ(TextOf(lanterns.score), "0");
    EXPECT_FALSE(lanterns.shopItems[2].Get()->buyButton.Get()->interactable);
}

TEST_F(EventScreensTest, ARaceShowsTheHeldItemsWorthTheScoreTheRankAndTheBoardAfterASubmission) {
    // Grants the items on the backend as the player. The client learns of them through the refresh
    // that follows, so that has to come before the town opens.
    world.sandbox().RunAs(player, [](sandbox::FunctionContext& context) {
        for (const char* item : {"SmallDessert", "SmallDessert", "BigDessert", "MediumDinner"})
            EXPECT_TRUE(context.inventory().GrantItem("Events", item).ok());
        return sandbox::FunctionOutcome::Value(engine::Json(true));
    });
    RefreshInventory();
    OpenTown();
    game::EventsManager& points = ScreenOf<game::EventsManager>(game::EventsManager::kObjectName);
    points.OpenEventPanel();
    EXPECT_TRUE(Shown(points.eventPanel));
    // The first race counts two small desserts and one big one: 2 x 5 + 50 = 60. The dinner
    // belongs to the other race, so silver stays at 0 here.
    EXPECT_EQ(TextOf(points.points), "60");
    EXPECT_EQ(TextOf(points.bronzeCount), "2");
    EXPECT_EQ(TextOf(points.silverCount), "0");
    EXPECT_EQ(TextOf(points.goldCount), "1");
    EXPECT_EQ(TextOf(points.bronzePoints), " =5");
    EXPECT_EQ(TextOf(points.goldPoints), " =50");
    EXPECT_EQ(points.iconSets[0].icons[0].Get()->sprite, "EventPvpIcon");
    // Nothing has been submitted yet, so the score is 0 and there is no rank, whatever the held
    // items are worth.
    EXPECT_EQ(TextOf(points.score), "0");
    EXPECT_EQ(TextOf(points.rank), "");

    // The second tab counts the dinner alone, worth 20, and changes the icons to that race's.
    points.OnTabClicked(1);
    EXPECT_EQ(TextOf(points.points), "20");
    EXPECT_EQ(points.iconSets[0].icons[0].Get()->sprite, "EventPveIcon");
    points.OnSubmitClicked();
    engine.RunFor(1.0);
    EXPECT_EQ(Calls("SubmitEventPoints").back(), engine::Json("Pve_Event"));
    // Submitting turns the held items into score: the points and the silver count drop to 0 and
    // the same 20 appear as the score, with the first rank.
    EXPECT_EQ(TextOf(points.points), "0");
    EXPECT_EQ(TextOf(points.silverCount), "0");
    EXPECT_EQ(TextOf(points.score), "20");
    EXPECT_EQ(TextOf(points.rank), "1");
    // The board is filled for the submitted race, and the other one stays without rows.
    ASSERT_EQ(points.pveLeaderboardParent.Get()->childCount(), 1u);
    EXPECT_EQ(points.pvpLeaderboardParent.Get()->childCount(), 0u);
    // Nothing left to submit: the refusal, nothing refreshed.
    points.OnSubmitClicked();
    engine.RunFor(1.0);
    EXPECT_EQ(Popup(), sandbox::kNothingToSubmit);
    ClosePopup();
    points.OnRewardsClicked();
    // The rewards follow the chosen tab, which is still the second.
    EXPECT_TRUE(Shown(points.rewardsPanel));
    EXPECT_EQ(points.rewards[0].Get()->sprite, "EventPveReward1");
}

TEST_F(EventScreensTest, AMissingOrBrokenStatusHidesTheEntriesAndAnEndedOneItsCountdown) {
    struct Case {
        const char* status;
        bool button;
        bool countdown;
    };
    for (const Case& c :
         {Case{R"({"isActive":true,"date":"31/12/2099 18:00:00.000000","status":"Ended"})", true, false},
          Case{R"({"isActive":false,"date":"not a date","status":"Soon"})", false, false},
          Case{"{broken", false, false}, Case{"", false, false}}) {
        SCOPED_TRACE(c.status);
        // The status has to be in the table before the town loads, because the screen reads it
        // while it opens.
        game::LoginManager::titleData()["EventStatus"] = c.status;
        OpenTown();
        // Fetched again for each case, since the town has just been loaded anew.
        Buff_Shop_EventsManager& screen = EventScreen();
        EXPECT_EQ(Shown(screen.openPanelButton), c.button);
        EXPECT_EQ(Shown(screen.countdownObject), c.countdown);
        // The countdown runs wherever the date can be read and lies ahead, which holds for the
        // first case alone. There it runs although its display is hidden, because the status says
        // Ended.
        EXPECT_EQ(screen.countdownRunning(), std::string(c.status).find("2099") != std::string::npos);
    }
}

} // namespace
} // namespace world_test
