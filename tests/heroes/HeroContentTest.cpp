// The repository's hero and look content as the screens and the battle use it: every hero of the title
// data "Characters" has its presentation record, pictures, terms, a model and only effects and sounds
// that exist; every look has its item record, its catalogue item and a model that wears it.
#include "HeroTestWorld.h"

#include "battle/GameController.h"
#include "battle/UnitSkin.h"
#include "core/AssetsManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Resources.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/HeroViewHandler.h"
#include "heroes/ItemDB.h"
#include "heroes/ItemEnumNames.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace heroes_test {
namespace {

using engine::Json;

// Fetches one title data value from the sandbox and parses it. A key the store does not have gives
// a null Json rather than an exception, so what fails is the caller's look into it.
Json TitleValue(TestWorld& world, const std::string& key) {
    const auto data = world.sandbox().store().GetTitleData({key});
    return data.empty() ? Json() : Json::parse(data.front().second);
}

// Collects the hero names from the "Items" rows of "Characters", in stored order. Two tests below
// walk this list, so a hero added to the title data is checked without a change to their loops.
std::vector<std::string> Heroes(TestWorld& world) {
    std::vector<std::string> heroes;
    const Json characters = TitleValue(world, "Characters");
    // The "Monster" row is the base of the stages' enemies, not a hero.
    for (const Json& hero : characters["Items"])
        if (hero["heroName"] != "Monster")
            heroes.push_back(hero["heroName"].get<std::string>());
    return heroes;
}

// What the data is expected to say about one look: the category and hero here are compared with
// the item record, and the hero also names the model template that has to wear it.
struct Look {
    const char* id;
    const char* category;
    const char* hero;
};
// Written by hand and not read from the data, so a record that disappears is noticed. A new look
// is checked only once it has a row here.
constexpr Look kLooks[] = {
    {"Tamberlow_Skin_Rare", "Skin", "Tamberlow"}, {"Tamberlow_Chroma_Crimson", "Chroma", "Tamberlow"},
    {"Barbarian_Skin_Rare", "Skin", "Barbarian"}, {"Barbarian_Skin_Epic", "Skin", "Barbarian"},
    {"Thief_Skin_Rare", "Skin", "Thief"},         {"Mage_Skin_Rare", "Skin", "Mage"}};

// Uses the battle's own loader for the details, then follows every name in them to the thing it
// refers to. The traces name the hero, since one loop covers all of them.
TEST(HeroContentTest, EveryHeroHasItsRecordPicturesTermsModelAndOnlyEffectsAndClipsThatExist) {
    TestWorld world{{.gameScreens = true}};
    engine::Resources& resources = world.engine().resources();
    engine::Localization& terms = world.engine().localization();
    game::AssetsManager sprites;
    // The sprites have to be loaded before the lookups in the loop.
    sprites.Load(resources);
    const auto& clips = game::SoundManager::EffectNames();
    const auto heroes = Heroes(world);
    // Keeps the loop from passing over an empty or shortened list; the number changes when a hero
    // is added to the title data or removed from it.
    ASSERT_EQ(heroes.size(), 9u);
    for (const std::string& hero : heroes) {
        SCOPED_TRACE(hero);
        const auto details = game::GameController::LoadDetails(hero);
        ASSERT_TRUE(details);
        EXPECT_EQ(details->unitName, hero);
        for (const std::string* picture : {&details->squareIcon, &details->rectIcon, &details->triangleIcon,
                                           &details->skillImage, &details->splashImage})
            EXPECT_TRUE(sprites.GetGameSprite(*picture)) << *picture;
        // A term counts as missing when its translation equals the term itself, so each language
        // is selected in turn and both skill terms are compared with their own names.
        for (const std::string& language : terms.Languages()) {
            ASSERT_TRUE(terms.SetLanguage(language));
            for (const std::string* term : {&details->skill, &details->skillDescription})
                EXPECT_NE(terms.Translate(*term), *term) << language << " " << *term;
        }
        // Puts both skill lists and the two single attack effects into one list, so that one rule
        // serves them all: an empty name means no effect, and any other name needs a template.
        std::vector<std::string> effects = details->skillVfxPrefabs;
        effects.insert(effects.end(), details->skillSelfVfxPrefabs.begin(),
                       details->skillSelfVfxPrefabs.end());
        effects.push_back(details->attackVfxPrefabs);
        effects.push_back(details->endAttackVfxPrefabs);
        for (const std::string& effect : effects)
            EXPECT_TRUE(effect.empty() || resources.HasTemplate(effect)) << effect;
        for (const std::string* clip :
             {&details->stepSound, &details->onAttackSound, &details->onAttackVoiceLine, &details->onHitSound,
              &details->onCastSkillVoiceLine, &details->onCastSkillEffect, &details->onDeathSound})
            EXPECT_TRUE(clip->empty() || std::find(clips.begin(), clips.end(), *clip) != clips.end())
                << *clip;
        // The template path is the hero's name under "Units/", such as "Units/Paladin". The
        // assertion ends the whole test, because the next line dereferences the model.
        engine::Object* model = resources.Instantiate("Units/" + hero);
        ASSERT_NE(model, nullptr);
        EXPECT_NE(model->GetComponent<game::UnitSkin>(), nullptr);
    }
    // Looks at the log of the whole run, so a load that reports a problem and still returns
    // something fails here too.
    EXPECT_TRUE(world.log().Of(engine::LogType::Warning).empty());
    EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
}

// Follows each look through three places that have to agree on its id: the item records of
// "WeaponsDataLive", the economy's "Skin" catalogue, and the unit model.
TEST(HeroContentTest, EveryLookHasItsItemRecordItsCatalogueItemAndAModelThatWearsIt) {
    TestWorld world{{.gameScreens = true}};
    const Json records = TitleValue(world, "WeaponsDataLive")["WeaponsData"];
    const auto* catalog = world.sandbox().economy().FindCatalog("Skin");
    ASSERT_NE(catalog, nullptr);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.id);
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const Json& entry) { return entry["itemID"] == look.id; });
        ASSERT_NE(record, records.end());
        // Reads the row as the typed record, so a field that cannot be read fails with the
        // reader's own error text instead of a wrong value further down.
        auto item = engine::ReadRecord<game::ItemDB>(*record);
        ASSERT_TRUE(item) << item.error();
        EXPECT_EQ(item->category, look.category);
        EXPECT_EQ(item->heroClass, look.hero);
        EXPECT_FALSE(item->Rarity.empty());
        EXPECT_TRUE(std::any_of(catalog->begin(), catalog->end(),
                                [&](const auto& entry) { return entry.ItemId == look.id; }));
        // The model is the hero's and not the look's: "Thief_Skin_Rare" is put on "Units/Thief".
        engine::Object* model = world.engine().resources().Instantiate(std::string("Units/") + look.hero);
        ASSERT_NE(model, nullptr);
        auto* skin = model->GetComponent<game::UnitSkin>();
        // The string_view compares the characters; comparing the two const char* values directly
        // would compare addresses. A chroma and a skin are worn through separate calls and read
        // back separately.
        if (std::string_view(look.category) == "Chroma") {
            skin->WearChroma(look.id);
            EXPECT_EQ(skin->WornChroma(), look.id);
        } else {
            skin->WearSkin(look.id);
            EXPECT_EQ(skin->WornSkin(), look.id);
        }
    }
}

// The hero panel shows each hero's splash, skill name and description.
TEST(HeroContentTest, TheHeroPanelShowsEachHerosSplashAndSkill) {
    // No hero is added for the player here, so the panel has to show the splash and skill of
    // heroes that are not owned as well.
    HeroWorld heroes;
    ASSERT_TRUE(heroes.LoadRoster());
    game::LoadingManager::Instance()->Open(game::HeroStoreManager::kPanelName);
    // The instance can exist before it has started, so both are waited for before the panel is
    // used.
    ASSERT_TRUE(heroes.engine.RunUntil(
        [] { return game::HeroStoreManager::Instance() && game::HeroStoreManager::Instance()->started(); },
        2.0));
    game::HeroStoreManager& panel = *game::HeroStoreManager::Instance();
    engine::Localization& terms = heroes.engine.localization();
    for (const std::string& hero : Heroes(heroes.world)) {
        SCOPED_TRACE(hero);
        const auto heroClass = game::ItemEnumNames::ParseHeroClass(hero);
        ASSERT_TRUE(heroClass);
        panel.SelectHero(static_cast<int>(*heroClass));
        heroes.engine.RunFrames(2);
        // The expected names are built from the hero's name, not read from its record: for "Mage"
        // the splash is "Mage_Splash" and the terms are "Mage_SkillName" and "Mage_SkillDesc".
        EXPECT_EQ(panel.view.previewHeroIcon->sprite, hero + "_Splash");
        EXPECT_EQ(panel.heroViewHandler->skillName->text, terms.Translate(hero + "_SkillName"));
        EXPECT_EQ(panel.heroViewHandler->skillDescription->text, terms.Translate(hero + "_SkillDesc"));
        EXPECT_EQ(panel.heroViewHandler->skillImage->sprite, hero + "_Skill");
    }
    EXPECT_TRUE(heroes.world.log().Of(engine::LogType::Error).empty());
}

} // namespace
} // namespace heroes_test
