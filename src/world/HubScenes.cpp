#include "world/HubScenes.h"

#include "backend/Profile.h"
#include "core/CurrencyManager.h"
#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/MiniGameScene.h"

#include <string>

namespace game {

namespace {

// A button that loads another hub with the loading bar.
void Travel(engine::Object& parent, const char* name, const char* label, std::string_view scene) {
    engine::MakeButton(parent, name, label).onClick.AddPersistentListener([target = std::string(scene)] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->LoadScene(target, true);
    });
}

// A button that adds a panel scene over the town.
void OpenPanel(engine::Object& parent, const char* name, const char* label, std::string_view scene) {
    engine::MakeButton(parent, name, label).onClick.AddPersistentListener([target = std::string(scene)] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Open(target, {});
    });
}

engine::Object& Canvas(engine::Scene& scene, const char* name, const char* title) {
    engine::Object& root = scene.CreateObject(name);
    root.AddComponent<engine::Canvas>();
    engine::MakeText(root, "Title", title);
    return root;
}

} // namespace

void BuildTownScene(engine::Scene& scene) {
    engine::Object& root = Canvas(scene, "TownCanvas", "Orrindale, the town");
    const protocol::ProfileData profile = Profile::GetProfileData();
    engine::MakeText(root, "PlayerName", profile.playerName.value_or(""));
    engine::MakeText(root, "PlayerLevel", "Level " + std::to_string(profile.level));
    Travel(root, "MapButton", "Campaign map", kMapScene);
    OpenPanel(root, "HeroesButton", "Heroes", "HeroPanel");
    OpenPanel(root, "FormationButton", "Formation", "Formation");
    OpenPanel(root, "SkinsButton", "Skins", "SkinsPanel");
    OpenPanel(root, "ArmoryButton", "Armory", "ArmoryPanel");
    OpenPanel(root, "ForgeButton", "Forge", "ForgePanel");
    OpenPanel(root, "SettingsButton", "Settings", "AccountInformation");
    OpenPanel(root, "ShardChestsButton", "Shard chests", "CraftingPanel");
    Travel(root, "MiniGameButton", "Picture puzzle", kMiniGameScene);
    CurrencyManager::Build(root);
}

void BuildMapScene(engine::Scene& scene) {
    engine::Object& root = Canvas(scene, "MapCanvas", "The campaign map");
    Travel(root, "TownButton", "Back to the town", kTownScene);
}

} // namespace game
