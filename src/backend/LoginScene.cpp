/*
 * Assembles the login scene: it first builds the services on the scene itself, then two canvases,
 * one with the title and login widgets and one with the consent. Build order matters where one
 * service's load writes into others, so DailyMissionMaster and PuzzleMaster come before Core.
 * LoginManager follows all the service builds, which puts the services its start-up reaches
 * through Instance() into the scene first.
 */
#include "backend/LoginScene.h"

#include "backend/Core.h"
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/UpdatePlayerName.h"
#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/NotificationsManager.h"
#include "core/PopupHandler.h"
#include "core/Preloader.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "heroes/InventoryHUB.h"
#include "missions/DailyMissionMaster.h"
#include "missions/RewardUIEffectManager.h"
#include "net/MainNetworkManager.h"
#include "shops/IAPManager.h"
#include "shops/TownShopManager.h"
#include "world/CampaignManager.h"
#include "world/PuzzleMaster.h"
#include "world/TutorialsManager.h"

namespace game {

void BuildLoginScene(engine::Scene& scene) {
    GameManager::Build(scene);
    SoundManager::Build(scene);
    PopupHandler::Build(scene);
    PlayfabManager::Build(scene);
    LoadingManager::Build(scene);
    MainNetworkManager::Build(scene);
    InventoryHUB::Build(scene);
    RewardUIEffectManager::Build(scene);
    FirebaseHandler::Build(scene);
    // Before Core, whose player-data load writes them.
    DailyMissionMaster::Build(scene);
    PuzzleMaster::Build(scene);
    Core::Build(scene);
    TownShopManager::Build(scene);
    IAPManager::Build(scene);
    TutorialsManager::Build(scene);
    CampaignManager::Build(scene);
    UpdatePlayerName::Build(scene);
    NotificationsManager::Build(scene);

    engine::Object& login = scene.CreateObject("LoginCanvas");
    login.AddComponent<engine::Canvas>();
    engine::MakeText(login, "Title", "Orrindale");
    // Takes both the scene and the canvas: the service goes into the scene, its widgets under
    // login.
    LoginManager::Build(scene, login);

    engine::Object& consent = scene.CreateObject("ConsentCanvas");
    // The login canvas sets no order of its own; the explicit 50 keeps the consent drawn above it.
    consent.AddComponent<engine::Canvas>().sortingOrder = 50;
    Preloader::Build(consent);
}

} // namespace game
