// The unit view's look (bars by side, models, details) and its effect icons, on a copy of the assets
// that holds a hero's and an effect's details.
#include "PlaybackFixture.h"

#include "backend/LoginManager.h"
#include "core/SoundManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Slider.h"
#include "engine/Text.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace playback_test {
namespace {

namespace fs = std::filesystem;

// The repository's assets plus "Characters Data/Knight" and two effects' details.
std::string AssetsWithDetails() {
    // The process id separates test programs running side by side, and the counter separates
    // fixtures within one process, so two tests do not share a folder. The counter is atomic, so
    // each call gets its own number.
    static std::atomic<int> count{0};
    const fs::path dir = fs::temp_directory_path() /
                         ("unitview-assets-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    // A process that ended early may have left a folder under the same id. It has to go first,
    // because the copy below does not overwrite and would throw on files that already exist.
    fs::remove_all(dir);
    fs::copy(ORRINDALE_ASSETS_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "Characters Data");
    fs::create_directories(dir / "Effects Data");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything reads it. The paths and sound names inside must match the templates and
    // clips the tests register.
    std::ofstream(dir / "Characters Data" / "Knight.json")
        << R"({"unitName":"Knight","attackVfxPrefabs":"Effects/Slash","stepSound":"Step","onHitSound":"Hit"})";
    std::ofstream(dir / "Effects Data" / "Poison.json")
        << R"({"effectName":"Poison","effectSprite":"Effects/PoisonIcon","vfxPrefabs":["Effects/Cloud","Effects/Drip"]})";
    // Cut off after the key, so it is not valid JSON. It stands for details that exist but cannot
    // be read, as opposed to details with no file at all.
    std::ofstream(dir / "Effects Data" / "Broken.json") << R"({"effectName":)";
    return dir.string();
}

// Made before the world that reads it, removed after.
struct CopiedAssets {
    std::string assets = AssetsWithDetails();
    ~CopiedAssets() { fs::remove_all(assets); }
};

// Base classes are constructed in the order listed, so the folder exists and its path is set
// before PlaybackTest receives it. They are destroyed in reverse, so the folder outlives the
// world. Swapping the two would pass on a string that is not yet constructed.
class UnitViewTest : protected CopiedAssets, public PlaybackTest {
protected:
    UnitViewTest() : PlaybackTest(assets) {}

    // Registers the models that the details written above refer to. The effect templates are bare
    // objects, which is enough because the tests count them by name. "Squire" gets neither details
    // nor a template and serves as the plain hero.
    void SetUp() override {
        PlaybackTest::SetUp();
        auto& resources = engine.resources();
        resources.RegisterTemplate("Units/Knight",
                                   [](engine::Object& root) { root.AddComponent<engine::Animator>(); });
        resources.RegisterTemplate("Effects/Cloud", [](engine::Object&) {});
        resources.RegisterTemplate("Effects/Drip", [](engine::Object&) {});
        resources.RegisterTemplate("Effects/Slash", [](engine::Object&) {});
    }

    // Puts an effect on the unit and lets the effects queue play it.
    void AddEffect(const std::string& guid, const std::string& name, const protocol::CharacterData& record) {
        protocol::EffectData effect;
        // The icon's cool-down starts from this number, so the tests expect 3.
        effect.duration = 3;
        registry->ClientAddEffect(effect, name, record, guid);
        engine.RunFor(0.1);
    }

    // Counts direct children only. Children already marked for destruction are skipped, because
    // they can still be in the list while they wait to be removed.
    static std::size_t ChildrenNamed(const engine::Object& parent, const std::string& name) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < parent.childCount(); ++i)
            if (parent.child(i).name() == name && !parent.child(i).IsDestroying())
                ++found;
        return found;
    }
};

TEST_F(UnitViewTest, AnEffectShowsItsIconAndOneMoreSetOfVisualsPerTriggerAndTakesThemAllWhenItEnds) {
    UnitView& knight = Hero("k", 2, 2, Record("Knight"));
    AddEffect("k", "Poison", Record("Knight", 900));
    ASSERT_EQ(knight.EffectViews().size(), 1u);
    game::EffectView& icon = *knight.EffectViews().front();
    EXPECT_EQ(icon.effectImage->sprite, "Effects/PoisonIcon");
    EXPECT_EQ(icon.CoolDown(), 3);
    EXPECT_EQ(icon.turnLeft->text, ""); // the turns left are not shown
    EXPECT_EQ(knight.Data().hp, 900);

    registry->ClientOnEffectActive("k", "Poison", Record("Knight", 900));
    registry->ClientOnEffectActive("k", "Poison", Record("Knight", 900));
    engine.RunFor(0.1);
    // Poison has two prefabs, Cloud and Drip. One set from the set-up and two from the triggers
    // make 3 x 2 = 6 objects, three of each name.
    ASSERT_EQ(icon.VfxObjects().size(), 6u); // the set-up's set and one per trigger
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Cloud"), 3u);
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Drip"), 3u);

    // The record that comes with the removal also replaces the unit's values, which is why the hit
    // points go from 900 to 800 without any damage call.
    registry->ClientRemoveEffect({}, "Poison", Record("Knight", 800), "k");
    engine.RunFor(0.1);
    EXPECT_TRUE(knight.EffectViews().empty());
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Cloud"), 0u);
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Drip"), 0u);
    EXPECT_EQ(knight.Data().hp, 800);
}

TEST_F(UnitViewTest, AnEffectWithoutReadableDetailsShowsAnEmptyIconAndIsLogged) {
    UnitView& knight = Hero("k", 2, 2, Record("Knight"));
    // The two effects fail differently: "Stun" has no details file and gives a warning, while
    // "Broken" has one that does not parse and gives an error. Both still get an icon.
    AddEffect("k", "Stun", Record("Knight"));
    AddEffect("k", "Broken", Record("Knight"));
    ASSERT_EQ(knight.EffectViews().size(), 2u);
    for (game::EffectView* icon : knight.EffectViews()) {
        EXPECT_FALSE(icon->Details());
        EXPECT_EQ(icon->effectImage->sprite, "");
        // Triggering an icon without details has no prefabs to create, so its list of visuals
        // stays empty.
        icon->Active();
        EXPECT_TRUE(icon->VfxObjects().empty());
    }
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Effects Data/Stun").size(), 1u);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "Effects Data/Broken").size(), 1u);
    // Removing an effect the unit does not show changes only the values.
    registry->ClientRemoveEffect({}, "Burn", Record("Knight", 700), "k");
    engine.RunFor(0.1);
    EXPECT_EQ(knight.EffectViews().size(), 2u);
    EXPECT_EQ(knight.Data().hp, 700);
}

TEST_F(UnitViewTest, AHeroWithDetailsHasItsModelAndSoundsAndOneWithoutIsDrawnPlain) {
    UnitView& knight = Hero("k", 2, 2, Record("Knight"));
    UnitView& plain = Hero("p", 3, 3, Record("Squire"));
    ASSERT_TRUE(knight.Details());
    ASSERT_TRUE(knight.UnitObject());
    EXPECT_TRUE(knight.UnitObject()->GetComponent<engine::Animator>());
    EXPECT_FALSE(plain.Details());
    EXPECT_FALSE(plain.UnitObject());
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Characters Data/Squire").size(), 1u);

    // The knight's attack effect travels for half a second to its target, then goes.
    knight.Attack({{3, 3}}, Source::Cell);
    engine.RunFrames(2);
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Slash"), 1u);
    // 0.4 seconds after the start the effect is still inside its half second of travel. The
    // further 0.2 below bring it to about 0.6, past the end.
    engine.RunFor(0.4);
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Slash"), 1u);
    engine.RunFor(0.2);
    EXPECT_EQ(ChildrenNamed(knight.gameObject(), "Slash"), 0u);

    // The plain hero still walks, is hit and attacks, silently and without effects.
    registry->ClientMove({{3, 4}}, "p");
    // The damage names a cell, not a unit. It is the cell the plain hero has just been ordered to,
    // so it must come after the move to reach that hero.
    registry->ClientTakeDamage(100, 900, {3, 4}, Source::Cell);
    plain.Attack({{2, 2}}, Source::Cell);
    engine.RunFor(1.5);
    EXPECT_EQ(plain.Data().hp, 900);
    EXPECT_EQ(plain.CurrentCell(), game::GridController::GetCell(3, 4));
    // Only errors are ruled out here. The missing details of "Squire" have already left the
    // warning counted above.
    EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
}

TEST_F(UnitViewTest, StepsSoundWhileTheyWalkAndStopWhenTheViewGoesMidStep) {
    // The sound manager's instance comes from this scene, so the scene must be loaded and a frame
    // run before the clip is added. The clip's name has to equal the "stepSound" in the knight's
    // details, or no step would be heard.
    engine.scenes().Register("Sound", [](engine::Scene& scene) { game::SoundManager::Build(scene); });
    engine.scenes().LoadSceneAdditive("Sound");
    engine.RunFrames(1);
    game::SoundManager::Instance()->vFXClips.push_back({engine.audio().Clip("Step"), "Step"});
    UnitView& knight = Hero("k", 2, 2, Record("Knight"));
    UnitView& other = Hero("o", 4, 2, Record("Knight"));
    registry->ClientMove({{2, 3}}, "k");
    registry->ClientMove({{4, 3}, {4, 4}}, "o");
    // Both heroes are now within their first step. The knight has one step to walk and the other
    // hero two, so destroying the other one cuts a walk that still had a way to go.
    engine.RunFor(0.3);
    // Filters the play records anew on each call and returns copies. It must be called again after
    // running the engine, since an earlier result would not show a stop time set later.
    auto steps = [&] {
        std::vector<engine::Audio::PlayRecord> found;
        for (const auto& play : engine.audio().plays())
            if (play.clip == "Step")
                found.push_back(play);
        return found;
    };
    ASSERT_EQ(steps().size(), 2u);
    EXPECT_TRUE(steps()[0].loop);
    engine::Destroy(other.gameObject());
    engine.RunFrames(1);
    EXPECT_TRUE(steps()[1].stopTime); // cut with its view
    engine.RunFor(0.4);
    EXPECT_TRUE(steps()[0].stopTime); // its one step ended
    // Heroes stand kHeroRaise above the centre of their cell, so the expected position is the
    // cell's with that added to y.
    const engine::Vector3 arrived = game::GridController::GetCell(2, 3)->transform().position() +
                                    engine::Vector3{0, UnitView::kHeroRaise, 0};
    EXPECT_EQ(knight.transform().position(), arrived);
    // Still two records in all: one looping sound for each walk, and none started again after the
    // stops.
    EXPECT_EQ(steps().size(), 2u);
}

TEST_F(UnitViewTest, AMysticSkinChoosesTheModelAndTheEnergyBarTakesTheLookOfItsType) {
    engine.resources().RegisterTemplate("Units/StarKnight", [](engine::Object&) {});
    // Returns an optional because the record's inventory holds optional items.
    auto skin = [](protocol::InventoryItemRarity rarity, const std::string& id) {
        protocol::InventoryItem item;
        item.itemId = id;
        item.itemCategory = protocol::InventoryItemCategory::Skin;
        item.itemRarity = rarity;
        return std::optional<protocol::InventoryItem>(item);
    };
    struct Case {
        protocol::InventoryItemRarity rarity;
        protocol::EnergyType energyType;
        // Both cases carry a skin with the id "StarKnight" and differ in rarity. Mystic takes the
        // model from the item's id, while Rare keeps the model named after the unit, "Knight". The
        // energy type varies along with it and picks the bar's sprite.
        std::string model, energySprite;
    } const cases[] = {
        {protocol::InventoryItemRarity::Mystic, protocol::EnergyType::Rage, "StarKnight", "Bars/Rage"},
        {protocol::InventoryItemRarity::Rare, protocol::EnergyType::Mana, "Knight", "Bars/Mana"},
    };
    // The column serves as both the id and the cell, giving "h1" at (1, 1) and "h2" at (1, 2), so
    // the two views do not collide.
    int column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        protocol::CharacterData record = Record("Knight");
        record.energyType = c.energyType;
        record.inventoryItems = std::vector{skin(c.rarity, "StarKnight")};
        UnitView& view = Hero("h" + std::to_string(column), 1, column, record);
        ++column;
        ASSERT_TRUE(view.UnitObject());
        EXPECT_EQ(view.UnitObject()->name(), c.model);
        EXPECT_FLOAT_EQ(view.UnitObject()->transform().position().y, view.transform().position().y - 0.5f);
        EXPECT_TRUE(view.energyBar->gameObject().activeSelf());
        EXPECT_EQ(view.energyBar->gameObject().Find("Fill")->GetComponent<engine::Image>()->sprite,
                  c.energySprite);
        // A status sent again keeps the one model.
        registry->ClientUpdateInitialStatus(record, view.Guid());
        EXPECT_EQ(ChildrenNamed(view.gameObject(), c.model), 1u);
    }
    // An obstacle has no energy bar and stands on its cell's centre.
    controller->ClientSpawnUnitView("Obstacles", "rock", protocol::UnitData{}, 4, 8);
    // An obstacle is placed without the raise that heroes get, so its position equals the cell's
    // exactly.
    UnitView& rock = *registry->GetUnitView("rock");
    EXPECT_FALSE(rock.energyBar->gameObject().activeSelf());
    EXPECT_EQ(rock.transform().position(), game::GridController::GetCell(4, 8)->transform().position());
}

TEST_F(UnitViewTest, TheHealthBarTakesTheLookOfItsSideOrItsPlayersName) {
    engine.scenes().Register("Player", [](engine::Scene& scene) {
        // This id makes "P-me" the local player. A unit's side follows from comparing its owner
        // with it: the same id gives the ally bar, another id the enemy bar.
        game::LoginManager::Build(scene, scene.CreateObject("LoginCanvas")).accountInfo.PlayFabId = "P-me";
    });
    engine.scenes().LoadSceneAdditive("Player");
    engine.RunFrames(1);

    struct Case {
        std::string owner, playerName, barType, sprite;
    } const cases[] = {
        {"P-me", "", "AllyHP", "Bars/AllyHP"},
        {"P-foe", "", "EnemyHP", "Bars/EnemyHP"},
        {"P-foe", "Rival", "Rival", "Bars/Rival"},
        {"P-me", "Stranger", "AllyHP", "Bars/AllyHP"}, // no look of that name: by side, logged
    };
    int column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner + "/" + c.playerName);
        // The view is instantiated by hand, not through the Hero helper, because the "Rival" look
        // must be in its list before the set-up chooses a bar.
        engine::Object* object = engine.resources().Instantiate(UnitView::kTemplate);
        ASSERT_TRUE(object);
        UnitView* view = object->GetComponent<UnitView>();
        engine::Image& fill = *view->healthBar->gameObject().Find("Fill")->GetComponent<engine::Image>();
        // The entry points at the view's own fill image, so choosing it changes the same sprite
        // that is checked below. A player's name with an entry wins over the side: "Rival" owned
        // by "P-foe" gets "Bars/Rival", not the enemy look.
        view->barTypes.push_back({"Rival", "Bars/Rival", engine::Handle<engine::Image>(&fill)});
        protocol::CharacterData record = Record("Squire");
        record.ownerPlayfabId = c.owner;
        view->SetupUnitView(record, std::nullopt, "Units", 1, column++, protocol::Direction::Right, nullptr,
                            c.playerName);
        EXPECT_EQ(view->BarType(), c.barType);
        EXPECT_EQ(fill.sprite, c.sprite);
    }
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Stranger").size(), 1u);
}

TEST_F(UnitViewTest, AHeroWithoutHitPointsShowsAnEmptyBarWhateverItsStatusSays) {
    UnitView& hollow = Hero("h", 2, 2, Record("Squire", 0, 0));
    engine::Slider& bar = *hollow.healthBar;
    protocol::CharacterData status = Record("Squire", 50, 0);
    registry->ClientUpdateInitialStatus(status, "h");
    // Dividing zero by zero would give NaN, so that case has its own check ahead of the comparison
    // with zero.
    EXPECT_FALSE(std::isnan(bar.value()));
    EXPECT_EQ(bar.value(), 0.0f);
    registry->ClientHeal(50, 50, {2, 2}, Source::Normal);
    registry->ClientTakeDamage(10, 40, {2, 2}, Source::Cell);
    engine.RunFor(0.5);
    EXPECT_EQ(bar.value(), 0.0f);
    // The status said 50, the heal 50 and the damage 40, yet the hit points stay at 0.
    EXPECT_EQ(hollow.Data().hp, 0);
}

TEST_F(UnitViewTest, AViewDestroyedWhileItsSequencesRunEndsThemQuietly) {
    UnitView& knight = Hero("k", 2, 2, Record("Knight"));
    Hero("t", 2, 5, Record("Squire"));
    // Three steps, so the walk is far from over when the game is reset. The damage, attack, effect
    // and number below are started on top of it, to have several kinds of sequence pending at
    // once.
    registry->ClientMove({{2, 3}, {2, 4}, {3, 4}}, "k");
    registry->ClientTakeDamage(100, 900, {3, 4}, Source::Cell);
    knight.Attack({{2, 5}}, Source::Cell);
    AddEffect("k", "Poison", Record("Knight", 900));
    knight.AddStatNumber(-40, UnitView::kHealth);
    engine.RunFor(0.6); // the first step is half way
    // Makes sure something is still running. Otherwise the reset would have nothing to interrupt
    // and the checks below would pass without testing anything.
    ASSERT_FALSE(knight.coroutines().empty());
    // Clearing the log here limits the checks below to what the reset and the time after it
    // produce.
    world.log().Clear();
    controller->ClientResetGame();
    // Long enough for a sequence that survived its view to resume and log an error or exception.
    engine.RunFor(3);
    EXPECT_TRUE(registry->UnitsViews().empty());
    EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
    EXPECT_TRUE(world.log().Of(engine::LogType::Exception).empty());
}

} // namespace
} // namespace playback_test
