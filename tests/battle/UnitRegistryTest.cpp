// The unit-view registry's lookups and results, the hub's routing of its calls, and the battle
// interface's bookkeeping that the controller feeds (rows, timers, drops).
#include "PlaybackFixture.h"

#include "battle/DropInfo.h"
#include "battle/UnitInfo.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "net/MainNetworkManager.h"
#include "net/NetworkHub.h"
#include "protocol/NetworkHubTargetCalls.h"

#include <gmock/gmock.h>

#include <limits>

namespace playback_test {
namespace {

using protocol::GameMode;
using protocol::InventoryItem;
using protocol::InventoryItemCategory;
using protocol::InventoryItemRarity;
using Calls = protocol::NetworkHubTargetCalls;

TEST_F(PlaybackTest, LookupsFindTheFirstViewByGuidCellOrNameAndAbsentUnitsAreLoggedAndSkipped) {
    // The two heroes share a guid on purpose, so that a lookup by guid has to choose between them
    // and only the name tells them apart.
    UnitView& first = Hero("g", 1, 1, Record("Paladin"));
    UnitView& second = Hero("g", 1, 2, Record("Witch"));
    controller->ClientSpawnUnitView("Obstacles", "rock", protocol::UnitData{}, 4, 8);
    EXPECT_EQ(registry->GetUnitView("g"), &first);
    // Fractions are dropped, so {1.9, 2.5} is row 1, column 2. The second hero stands there, but
    // the cell leads to the guid "g", and the search by guid stops at the first hero.
    EXPECT_EQ(registry->GetUnitView(Vector2{1.9f, 2.5f}), &first); // the cell's guid names the first view
    EXPECT_EQ(registry->GetUnit("Witch"), &second);
    EXPECT_EQ(registry->GetUnitView("rock")->GetDirection(), protocol::Direction::Left);
    EXPECT_EQ(registry->GetUnitView(Vector2{0, 0}), nullptr); // empty cell
    // The board has 5 rows, numbered 0 to 4, so row 5 is the first one outside it.
    EXPECT_EQ(registry->GetUnitView(Vector2{5, 0}), nullptr); // off the board
    EXPECT_EQ(registry->GetUnit("Nobody"), nullptr);
    EXPECT_TRUE(ui->CachedUnitDetails().size() == 2u); // heroes only

    world.log().Clear();
    // An unknown guid, an empty cell and a cell off the board: each of the three calls logs one
    // warning and does nothing else, so no attack is queued either.
    registry->ClientUpdateEnergy(10, 10, "ghost");
    registry->ClientTakeDamage(5, 995, {0, 0}, Source::Normal);
    registry->ClientAddCellEffect(9, 9, "Fog", "");
    EXPECT_EQ(world.log().Of(engine::LogType::Warning).size(), 3u);
    EXPECT_TRUE(controller->coroutinesAttacks().empty());

    // Moving raises the event even for a guid no view carries.
    int moves = 0;
    const auto token = ViewManager::OnUnitMove().Add([&] { ++moves; });
    registry->ClientMove({{0, 0}}, "ghost");
    EXPECT_EQ(moves, 1);
    // The handler captures the local moves by reference and the event is reached without an
    // instance, so the handler must be removed before the test ends.
    ViewManager::OnUnitMove().Remove(token);
    // Every effect trigger writes its name at error level, found or not.
    registry->ClientOnEffectActive("ghost", "Burn", Record("x"));
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Burn").size(), 1u);
}

TEST_F(PlaybackTest, PositionsNoCellCanHaveAreSkippedAndTheRestOfTheListStillApplies) {
    Hero("a", 0, 0);
    UnitView& target = Hero("t", 2, 2);
    UnitView& healed = Hero("h", 3, 3, Record("h", 500));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The lists are matched by index, and a skipped position still uses up its index. Not a
    // number, a value too large for an int and an infinity take the first three, so the target at
    // {2, 2} gets the fourth pair, 40 and 960, and ends with 960 health.
    registry->ClientOnDealDamage({1, 2, 3, 40}, {999, 998, 997, 960},
                                 {{nan, 0}, {3e9f, 0}, {0, -inf}, {2, 2}}, "a", Source::Cell);
    // The same holds for heals: the infinite cell is passed over and the second pair brings the
    // unit at {3, 3} from 500 to 600.
    registry->ClientOnHeal({100, 100}, {600, 600}, {{inf, inf}, {3, 3}}, "a", Source::Normal);
    registry->ClientMove({{nan, 1}, {3e10f, 0}}, "t"); // nothing to walk: the unit stays on its cell
    engine.RunFor(0.5);
    EXPECT_EQ(target.Data().hp, 960);
    EXPECT_EQ(healed.Data().hp, 600);
    EXPECT_EQ(registry->GetUnitView(Vector2{2, 2}), &target);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(PlaybackTest, ListCallsApplyEveryIndexBeforeTheFirstMissingOne) {
    UnitView& attacker = Hero("a", 0, 0);
    UnitView& unit = Hero("u", 1, 1, Record("u", 500));
    // The second heal has no total: the first is applied, the second ends the call.
    registry->ClientOnHeal({100, 100}, {600}, {{1, 1}, {1, 1}}, "", Source::Normal);
    // The heal shows in the health at once, without a frame being run, whereas the damage below is
    // read only after its queue has played.
    EXPECT_EQ(unit.Data().hp, 600);
    // No cell for the first amount: nothing.
    registry->ClientOnRestore({30}, {30}, {}, "", Source::Normal);
    // The list has an amount and a total but no cell, so the call ends at index 0 and the energy
    // stays where it was.
    EXPECT_EQ(unit.Energy(), 0);
    // A short cell list still plays the attack and the swing for the cells it has.
    registry->ClientOnDealDamage({30, 40}, {70}, {{1, 1}}, "a", Source::Normal);
    EXPECT_EQ(controller->coroutinesAttacks().size(), 2u); // the swing and the hurt reaction
    engine.RunFor(2);
    // Health is set to the total that was sent, not worked out from the amount: 500 - 30 would be
    // 470, but the unit ends at 70.
    EXPECT_EQ(unit.Data().hp, 70);
    EXPECT_EQ(attacker.Data().hp, Record("a").hp);
    // Each of the three short calls above logs one error, at the index where its first value is
    // missing.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "the call ends at index").size(), 3u);
}

TEST_F(PlaybackTest, TheLargestAmountsAServerCanSendAreHeldAtTheirBounds) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    UnitView& unit = Hero("u", 1, 1, Record("u", 500));
    // The lowest int has no positive counterpart: its negation would be 2147483648, one more than
    // the highest int. Each call from here to ClientUpdateEnergy passes it as the amount, so every
    // path that may negate an amount is tried.
    registry->ClientTakeDamage(lowest, 10, {1, 1}, Source::Cell);
    registry->ClientOnDealDamage({lowest}, {20}, {{1, 1}}, "", Source::Effect);
    registry->ClientOnDrain({lowest}, {30}, {{1, 1}}, "", Source::Normal);
    registry->ClientOnRestore({lowest}, {40}, {{1, 1}}, "", Source::Normal);
    registry->ClientUpdateEnergy(lowest, 50, "u");
    registry->ClientOnHeal({highest}, {highest}, {{1, 1}}, "", Source::Normal);
    // Negated, the lowest amount is held at the highest (the sanitizers stop any overflow): the health
    // number's total is held there too, and the totals stay within the unit's bounds.
    ASSERT_TRUE(unit.GetStatNumber(UnitView::kHealth));
    EXPECT_EQ(unit.GetStatNumber(UnitView::kHealth)->TotalValue(), highest);
    engine.RunFor(2);
    // Damage and heal set different totals, and queued damage plays later than the heal, so only
    // the bounds are checked here and not one exact health.
    EXPECT_GE(unit.Data().hp, 0);
    EXPECT_LE(unit.Data().hp, unit.Data().maxHP);
    // The energy totals arrive as 30, 40 and 50, and the last one sent stands.
    EXPECT_EQ(unit.Energy(), 50);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(PlaybackTest, HealthAndEnergyAreClampedAndAUnitWithoutHitPointsShowsAnEmptyBar) {
    UnitView& unit = Hero("u", 1, 1, Record("u", 500));
    // Health stops at the maximum of 1000 although the total sent is 1400. The floating number is
    // not cut down with it and shows the full amount of 900.
    registry->ClientHeal(900, 1400, {1, 1}, Source::Normal);
    EXPECT_EQ(unit.Data().hp, 1000);
    ASSERT_TRUE(unit.GetStatNumber(UnitView::kHealth));
    EXPECT_EQ(unit.GetStatNumber(UnitView::kHealth)->TotalValue(), 900);
    registry->ClientUpdateEnergy(130, 130, "u");
    EXPECT_EQ(unit.Energy(), 100);
    registry->ClientOnDrain({30}, {70}, {{1, 1}}, "", Source::Normal);
    EXPECT_EQ(unit.Energy(), 70);
    ASSERT_TRUE(unit.GetStatNumber(UnitView::kMana));
    // The number adds up sizes without regard to sign, so a gain of 130 and a drain of 30 make
    // 160, while the unit's energy itself went from 100 to 70.
    EXPECT_EQ(unit.GetStatNumber(UnitView::kMana)->TotalValue(), 160); // +130 and -30 count on to 160
    protocol::CharacterData status = Record("u", 300);
    status.energy = 130;
    registry->ClientUpdateInitialStatus(status, "u");
    // A status is not clamped the way ClientUpdateEnergy is: there 130 became 100, here it stays
    // 130.
    EXPECT_EQ(unit.Energy(), 130); // the status is shown as sent

    // With a maximum of 0 there is no ratio of health to maximum to show. The heal leaves the
    // health at 0, and the bar and the button's fill must read 0 rather than a value that is not a
    // number.
    UnitView& hollow = Hero("z", 2, 2, Record("z", 0, 0));
    registry->ClientHeal(10, 10, {2, 2}, Source::Normal);
    EXPECT_EQ(hollow.Data().hp, 0);
    EXPECT_EQ(hollow.healthBar->value(), 0.0f);
    ui->UpdateSkillButton(&hollow);
    EXPECT_EQ(ui->view.healthPerc->fillAmount, 0.0f);
    EXPECT_EQ(ui->view.healthText->text, "0 / 0");
}

// DetailsName is called without an instance and needs just the record, so this test runs without
// the battle scene.
TEST(DetailsName, AHeroLooksLikeItsFirstSkinOnlyWhenThatSkinIsMystic) {
    const auto item = [](InventoryItemCategory category, InventoryItemRarity rarity, std::string id) {
        InventoryItem entry;
        entry.itemCategory = category;
        entry.itemRarity = rarity;
        entry.itemId = std::move(id);
        return std::optional<InventoryItem>(entry);
    };
    struct Case {
        protocol::List<std::optional<InventoryItem>> items;
        std::string expected;
    };
    const auto skin = InventoryItemCategory::Skin;
    // A missing list, an empty one and a skin that is not Mystic all give the hero's own name. In
    // the fourth case the Mystic weapon does not count and the empty slot is stepped over, so the
    // skin after them is used. In the last case the Rare skin comes first and settles the matter,
    // although a Mystic one follows.
    const Case cases[] = {
        {std::nullopt, "Paladin"},
        {std::vector<std::optional<InventoryItem>>{}, "Paladin"},
        {std::vector{item(skin, InventoryItemRarity::Legendary, "GoldPaladin")}, "Paladin"},
        {std::vector{item(InventoryItemCategory::Weapons, InventoryItemRarity::Mystic, "Sword"),
                     std::optional<InventoryItem>{}, item(skin, InventoryItemRarity::Mystic, "StarPaladin")},
         "StarPaladin"},
        {std::vector{item(skin, InventoryItemRarity::Rare, "RedPaladin"),
                     item(skin, InventoryItemRarity::Mystic, "StarPaladin")},
         "Paladin"},
    };
    for (const Case& c : cases) {
        protocol::CharacterData hero;
        hero.name = "Paladin";
        hero.inventoryItems = c.items;
        EXPECT_EQ(game::GameController::DetailsName(hero), c.expected);
    }
}

TEST_F(PlaybackTest, InfoRowsFollowTheirHeroesRecordsAndAResetClearsThem) {
    protocol::CharacterData foe = Record("Witch");
    // The owner id decides the list: the hero with "P-foe" goes to the other side's rows, while
    // the one whose owner was left at its default goes to the player's. The obstacle gets no row
    // in either.
    foe.ownerPlayfabId = "P-foe";
    Hero("own", 1, 1, Record("Paladin"));
    Hero("foe", 1, 5, foe);
    controller->ClientSpawnUnitView("Obstacles", "rock", protocol::UnitData{}, 4, 8);
    ASSERT_EQ(ui->PlayerUnitInfos().size(), 1u);
    ASSERT_EQ(ui->OtherUnitInfos().size(), 1u);
    // A reference into the interface's list, valid only while the row exists, so it must not be
    // read after the reset at the end of the test.
    const game::UnitInfoRow& row = ui->OtherUnitInfos()[0];
    ASSERT_TRUE(row.info);
    EXPECT_EQ(row.record->name, std::optional<std::string>("Witch"));
    EXPECT_EQ(row.info->hp->text, "1000");
    EXPECT_EQ(row.info->attack->text, "50");

    registry->ClientTakeDamage(250, 750, {1, 5}, Source::Cell);
    // Damage from a cell also plays through a queue, so time has to pass before the row shows 750.
    engine.RunFor(0.5);
    EXPECT_EQ(row.info->hp->text, "750");
    EXPECT_EQ(ui->PlayerUnitInfos()[0].info->hp->text, "1000");

    // Counters by item type, counting up to their totals; an amount of 0 makes none.
    controller->ClientDropRewards({{"GD", 10}, {"EXP", 0}, {"GD", 5}, {"Gem", 1}});
    ASSERT_EQ(ui->DropInfos().size(), 2u);
    engine.RunFor(1);
    EXPECT_EQ(ui->DropInfos()[0].info->GetDropInfoTotal(), 15);
    EXPECT_EQ(ui->DropInfos()[0].info->amountText->text, "15");
    EXPECT_EQ(ui->DropInfos()[1].info->GetDropType(), "Gem");

    controller->ClientResetGame();
    // The frame after the reset lets the removed row objects leave their parent before its
    // children are counted.
    engine.RunFrames(1);
    EXPECT_TRUE(ui->PlayerUnitInfos().empty());
    EXPECT_TRUE(ui->DropInfos().empty());
    EXPECT_EQ(ui->view.allyUnitParent->childCount(), 0u);
    // The reset takes the board's cells away as well, so units need a new ClientSetupGame before
    // they can be placed again.
    EXPECT_EQ(game::GridController::GetCell(0, 0), nullptr);
}

TEST_F(PlaybackTest, TheOpeningReportsPlayerLoadedAfterTheDoorAndTheMatchTimerCountsDown) {
    int loaded = 0;
    ui->AssignPlayerLoaded([&] { ++loaded; });
    // The timer is set during the opening but does not run yet. After 1.4 s it still shows 3, and
    // after 2.5 s it shows 2, so the count starts when the opening ends and not when this call is
    // made.
    controller->ClientSetGameTimer(3);
    engine.RunFor(1.2);
    // These two checks bracket the end of the opening: nothing is reported after 1.2 s, and
    // exactly one report has come by 1.4 s.
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(*game::MainNetworkManager::gameplayLoaded);
    engine.RunFor(0.2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(*game::MainNetworkManager::gameplayLoaded);
    EXPECT_EQ(ui->view.gameTimerText->text, "3");
    engine.RunFor(1.1);
    EXPECT_EQ(ui->view.gameTimerText->text, "2");
    engine.RunFor(3);
    // The run goes past the end of the count, and the time stays at 0 instead of becoming
    // negative.
    EXPECT_EQ(ui->GameTerminateTime(), 0);
    EXPECT_TRUE(ui->view.deathMatchBanner->activeSelf());
}

TEST_F(PlaybackTest, SetUpStoresTheModeAndPlatesWithTheComputerOpponent) {
    protocol::ProfileData me;
    me.playerId = "P-me";
    me.playerName = "Me";
    // The second profile is left blank, and the interface fills it in as the computer opponent,
    // with the id "AI" and a name. The first has no picture of its own and is given
    // "Tamberlow_Icon".
    controller->ClientSetupGame({{0, 0}, {1, 1}, {4, 3}, {0, 0}}, GameMode::Arena, 7,
                                {me, protocol::ProfileData{}});
    EXPECT_EQ(ui->GameMode(), GameMode::Arena);
    EXPECT_EQ(ui->Level(), 7);
    EXPECT_EQ(*game::MainNetworkManager::gameMode, GameMode::Arena);
    EXPECT_EQ(ui->view.profileUIs[1].playerId, "AI");
    EXPECT_EQ(ui->PlayersProfiles()[1].playerName, "Skeleton Master's Minion");
    EXPECT_EQ(ui->PlayersProfiles()[0].image, "Tamberlow_Icon");
    // The size {4, 3} means 4 columns and 3 rows, while GetCell takes the row first: row 2, column
    // 3 is the last cell, and row 3 is already outside.
    EXPECT_NE(game::GridController::GetCell(2, 3), nullptr);
    EXPECT_EQ(game::GridController::GetCell(3, 0), nullptr);
}

TEST_F(PlaybackTest, TheHubRegistersEveryCallAndRefusesToApplyThemWhenNotAClient) {
    auto* hubObject =
        engine.scenes().GetSceneByName(game::kStageBattleScene)->FindRoot(game::NetworkHub::kObjectName);
    ASSERT_NE(hubObject, nullptr);
    auto* hub = hubObject->GetComponent<game::NetworkHub>();
    EXPECT_EQ(hub->gameController.Get(), controller);
    EXPECT_EQ(hub->viewManager.Get(), registry);
    for (const protocol::NamedHash& call : Calls::kAll) {
        std::string reason;
        std::string name;
        protocol::Bytes none;
        // The payload is empty, so a call may well fail to be read; any outcome except UnknownHash
        // proves that its hash is registered.
        EXPECT_NE(hub->InvokeTargetCall(call.hash, {none.data(), none.size()}, reason, name),
                  platform::netlib::NetworkBehaviour::CallOutcome::UnknownHash)
            << call.name;
    }
    int setups = 0;
    const auto token = game::NetworkHub::OnSetupGame().Add([&](GameMode, int) { ++setups; });
    // This payload is properly encoded, so that the refusal below comes from the hub not being a
    // client and not from unreadable arguments.
    auto payload =
        Calls::kClientSetupGame.Encode({}, GameMode::Stage, 2, std::vector<protocol::ProfileData>{});
    std::string reason;
    std::string name;
    hub->InvokeTargetCall(Calls::kClientSetupGame.hash, {payload->data(), payload->size()}, reason, name);
    EXPECT_TRUE(world.log().Contains("TargetRPC ClientSetupGame called on server."));
    // The refused call must stop before the event is raised, so the handler added above has not
    // run.
    EXPECT_EQ(setups, 0);
    // The handler refers to the local setups, so it must not stay on the event once this test
    // returns.
    game::NetworkHub::OnSetupGame().Remove(token);
}

} // namespace
} // namespace playback_test
