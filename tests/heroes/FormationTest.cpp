// The formation screen: heroes placed and taken out, the save through the backend's script and its
// refusals, the stored formation shown again when the screen reopens, and the saved heroes in the
// player's next battle on the sandbox game server.
#include "HeroTestWorld.h"
#include "net/BattleLinkWorld.h"

#include "core/LoadingManager.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "heroes/TeamSelection.h"
#include "sandbox/backend/FormationFunctions.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <gmock/gmock.h>

namespace heroes_test {
namespace {

using game::TeamSelection;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What the screen shows and what it does, read through its widgets.
struct FormationScreen {
    engine::Engine& engine;

    TeamSelection* Screen() const {
        engine::Scene* scene = engine.scenes().GetSceneByName(TeamSelection::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(TeamSelection::kSceneName) : nullptr;
        return root ? root->GetComponent<TeamSelection>() : nullptr;
    }
    void Open() {
        game::LoadingManager::Instance()->Open(TeamSelection::kSceneName);
        engine.RunFrames(5);
        ASSERT_NE(Screen(), nullptr);
    }
    void Close() {
        Screen()->Close();
        engine.RunFrames(5);
        ASSERT_EQ(Screen(), nullptr);
    }
    const game::HeroItem& Item(protocol::HeroClass hero) const {
        for (const game::HeroItem& item : Screen()->heroesItems)
            if (item.hero == hero)
                return item;
        throw std::out_of_range("no hero item");
    }
    // Taps the hero wherever it stands: in the list it is placed, in a slot it is taken out.
    void Tap(protocol::HeroClass hero) {
        ASSERT_TRUE(Item(hero).heroListItem->Click());
        engine.RunFrames(1);
    }
    // The slot index holding the hero's object; -1 in the list, -2 anywhere else.
    int SlotOf(protocol::HeroClass hero) const {
        engine::Object* parent = Item(hero).heroObject->parent();
        const auto& slots = Screen()->heroSlots;
        for (std::size_t slot = 0; slot < slots.size(); ++slot)
            if (slots[slot].Get() == parent)
                return static_cast<int>(slot);
        return parent == Screen()->content.Get() ? -1 : -2;
    }
    // The heroes the list shows, in list order.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        engine::Object& list = *Screen()->content;
        for (std::size_t i = 0; i < list.childCount(); ++i)
            if (list.child(i).activeSelf())
                names.push_back(list.child(i).name());
        return names;
    }
    std::size_t Plays(const std::string& clip) const {
        std::size_t count = 0;
        for (const auto& play : engine.audio().plays())
            count += play.clip == clip;
        return count;
    }
    void Press(const char* button) {
        engine::Object* found = Screen()->gameObject().Find(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->GetComponent<engine::Button>()->Click()) << button;
    }
};

using protocol::HeroClass;
const std::vector<std::string> kEmpty{"", "", ""};

// Before the world, whose teardown still writes lines.
struct JournalLines {
    std::vector<engine::Json> journal;
};

struct FormationTest : ::testing::Test, JournalLines, HeroWorld {
    FormationScreen screen{engine};
    int saved = 0;
    engine::EventToken savedToken = TeamSelection::AddOnFormationSaved([this] { ++saved; });

    void SetUp() override {
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
        for (const char* hero : {"Tamberlow", "Paladin", "Barbarian", "Thief"})
            AddHero(hero, hero == std::string("Paladin") ? "4" : "1");
        ASSERT_TRUE(LoadRoster());
    }
    void TearDown() override {
        TeamSelection::RemoveOnFormationSaved(savedToken);
        engine.journal().SetSink({});
    }
    // The journal lines about the save script: kind, then the argument or the reply.
    std::vector<std::string> SaveLines() const {
        std::vector<std::string> lines;
        for (const engine::Json& line : journal)
            if (line.value("name", "") == sandbox::kSaveFormation)
                lines.push_back(line.value("kind", "") + " " +
                                engine::DumpJson(line.contains("argument") ? line["argument"] : line));
        return lines;
    }

    std::optional<std::string> Stored() {
        const auto stored = store().GetValue(playFabId, sandbox::DataKind::ReadOnly, "Formation");
        return stored ? std::optional(stored->Value) : std::nullopt;
    }
    void StoreFormation(const std::string& items) {
        store().SetData(playFabId, sandbox::DataKind::ReadOnly, "Formation", items, "Private",
                        sandbox::SandboxBackend::Now());
    }
    void Save() {
        screen.Press("SaveButton");
        engine.RunFrames(5);
    }
};

TEST_F(FormationTest, HeroesFillTheFreeSlotsInOrderAndTheFourthReplacesSlotZero) {
    screen.Open();
    EXPECT_EQ(CharactersDataManager::GetFormation(), kEmpty);
    // Only owned heroes are listed, with their levels.
    EXPECT_THAT(screen.Listed(), ElementsAre("Tamberlow", "Paladin", "Barbarian", "Thief"));
    EXPECT_EQ(screen.Item(HeroClass::Paladin).heroLevel->text, "4");
    EXPECT_FALSE(screen.Item(HeroClass::Witch).heroObject->activeSelf());

    screen.Tap(HeroClass::Paladin);
    screen.Tap(HeroClass::Barbarian);
    screen.Tap(HeroClass::Thief);
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Paladin", "Barbarian", "Thief"));
    EXPECT_EQ(screen.SlotOf(HeroClass::Paladin), 0);
    EXPECT_EQ(screen.SlotOf(HeroClass::Barbarian), 1);
    EXPECT_EQ(screen.SlotOf(HeroClass::Thief), 2);
    EXPECT_THAT(screen.Listed(), ElementsAre("Tamberlow"));

    screen.Tap(HeroClass::Tamberlow);
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Tamberlow", "Barbarian", "Thief"));
    EXPECT_EQ(screen.SlotOf(HeroClass::Tamberlow), 0);
    EXPECT_EQ(screen.SlotOf(HeroClass::Paladin), -1);

    // Taken out of slot 1, which the next hero fills; the list keeps the heroes' own order.
    screen.Tap(HeroClass::Barbarian);
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Tamberlow", "", "Thief"));
    EXPECT_THAT(screen.Listed(), ElementsAre("Paladin", "Barbarian"));
    screen.Tap(HeroClass::Paladin);
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Tamberlow", "Paladin", "Thief"));
    EXPECT_EQ(screen.SlotOf(HeroClass::Paladin), 1);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Stored(), std::nullopt); // nothing lasts before a save
}

TEST_F(FormationTest, EveryLayoutPlaysSelectOncePerFilledSlot) {
    StoreFormation(R"({"Items":["Thief","","Paladin"]})");
    const std::size_t before = screen.Plays("Select");
    screen.Open();
    // Shown: one layout before the stored formation arrived (nothing placed yet), one after it (two).
    EXPECT_EQ(screen.Plays("Select") - before, 2u);
    EXPECT_EQ(screen.Plays("Popup"), 1u);
    screen.Tap(HeroClass::Barbarian); // one for the placing, three for the layout after it
    EXPECT_EQ(screen.Plays("Select") - before, 6u);
}

TEST_F(FormationTest, ASaveLastsAndAnUnsavedChangeIsDroppedWhenTheScreenOpensAgain) {
    screen.Open();
    screen.Tap(HeroClass::Paladin);
    screen.Tap(HeroClass::Thief);
    Save();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Stored(), R"({"Items":["Paladin","Thief",""]})");
    const auto lines = SaveLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"(backend.call "{\"Items\":[\"Paladin\",\"Thief\",\"\"]}")");
    EXPECT_THAT(lines[1], ::testing::HasSubstr(R"("result":true)"));
    EXPECT_TRUE(world.log().Faults().empty());

    screen.Tap(HeroClass::Paladin); // taken out, never saved
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("", "Thief", ""));
    screen.Close();
    screen.Open();
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Paladin", "Thief", ""));
    EXPECT_EQ(screen.SlotOf(HeroClass::Paladin), 0);
    EXPECT_EQ(screen.SlotOf(HeroClass::Thief), 1);

    // Emptied and saved: three empty texts.
    screen.Tap(HeroClass::Paladin);
    screen.Tap(HeroClass::Thief);
    Save();
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(Stored(), R"({"Items":["","",""]})");
}

TEST_F(FormationTest, ARefusedOrFailedSaveRaisesNothingAndKeepsTheLocalChange) {
    // A stored hero the player does not own is placed, out of sight, but the backend refuses a formation
    // naming it, and says why.
    StoreFormation(R"({"Items":["Witch","",""]})");
    screen.Open();
    EXPECT_EQ(screen.SlotOf(HeroClass::Witch), 0);
    EXPECT_FALSE(screen.Item(HeroClass::Witch).heroObject->activeSelf());
    screen.Tap(HeroClass::Paladin);
    Save();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Stored(), R"({"Items":["Witch","",""]})");
    ASSERT_FALSE(SaveLines().empty());
    EXPECT_THAT(SaveLines().back(), ::testing::HasSubstr("\"error\\\":true"));
    EXPECT_THAT(PopupText(), ::testing::StartsWith(sandbox::kInvalidFormation));
    EXPECT_THAT(PopupText(), ::testing::HasSubstr("Witch"));
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Witch", "Paladin", ""));
    game::PopupHandler::Instance()->view.popup->SetActive(false);

    // Any answer other than true is no save either.
    world.sandbox().RegisterCloudScript(
        "SaveFormation", [](sandbox::FunctionContext&) { return sandbox::FunctionOutcome::Value(false); });
    Save();
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(world.log().Contains("SaveFormation answered false, not true"));

    // The connection fails: the time-out pop-up, and still no event.
    world.backend().FailNext("SaveFormation");
    Save();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    EXPECT_THAT(CharactersDataManager::GetFormation(), ElementsAre("Witch", "Paladin", ""));
}

TEST_F(FormationTest, AStoredFormationKeepsItsLengthAndOnlyWhatTheSlotsCanShow) {
    // Read as stored: two entries, a name that is no hero, a hero twice, and an entry past the slots.
    const std::tuple<const char*, std::vector<std::string>, int> table[] = {
        {R"({"Items":["Thief","Paladin"]})", {"Thief", "Paladin"}, 0},
        {R"({"Items":["Dragon","Thief",""]})", {"", "Thief", ""}, 1},
        {R"({"Items":["Thief","Thief","Paladin"]})", {"Thief", "", "Paladin"}, 0},
        {R"({"Items":["Paladin","","","Thief"]})", {"Paladin", "", "", ""}, -1},
    };
    for (const auto& [stored, shown, thiefSlot] : table) {
        SCOPED_TRACE(stored);
        StoreFormation(stored);
        screen.Open();
        EXPECT_EQ(CharactersDataManager::GetFormation(), shown);
        EXPECT_EQ(screen.SlotOf(HeroClass::Thief), thiefSlot);
        screen.Close();
    }
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
} // namespace heroes_test

namespace battle_test {
namespace {

// The client's saved formation is the team the game server fields in the player's next battle.
class FormationBattleTest : public ClientWorld {
protected:
    FormationBattleTest() : ClientWorld({.gameScreens = true, .gameServer = true}) {}
};

TEST_F(FormationBattleTest, TheSavedHeroesPlayTheNextBattle) {
    const std::string playerId = login->GetPlayerID();
    auto& store = world.sandbox().store();
    for (const char* hero : {"Paladin", "Barbarian", "Thief"})
        store.AddCharacter(playerId, hero, "Hero");
    bool loaded = false;
    game::CharactersDataManager::UpdatePlayerCharacters("", [&] { loaded = true; });
    ASSERT_TRUE(engine().RunUntil([&] { return loaded; }, 5.0));

    heroes_test::FormationScreen screen{engine()};
    screen.Open();
    screen.Tap(protocol::HeroClass::Thief);
    screen.Tap(protocol::HeroClass::Barbarian);
    screen.Press("SaveButton");
    engine().RunFrames(5);
    screen.Close();

    game::PlayfabManager::Instance()->StartGame(
        {1, protocol::GameMode::Stage, protocol::MineType::Gold, protocol::StageType::Normal});
    const auto spawned = [&] {
        std::vector<std::string> heroes;
        for (const engine::Json& line : Lines("gameserver.out"))
            if (line.value("message", "") == "ClientSpawnCharacterView" &&
                line["arguments"][2].value("ownerPlayfabId", "") == playerId)
                heroes.push_back(line["arguments"][2].value("name", ""));
        return heroes;
    };
    ASSERT_TRUE(Step([&] { return spawned().size() >= 2; }));
    EXPECT_THAT(spawned(), ::testing::ElementsAre("Thief", "Barbarian"));
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
} // namespace battle_test
