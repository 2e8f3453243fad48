#pragma once

// What the campaign suites share: the game's screens with the login scene's services (the campaign
// manager among them), a signed-in guest, and a record of the campaign scripts the client sent.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Json.h"
#include "engine/Text.h"
#include "missions/RewardController.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"
#include "world/SpeakerUIHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace world_test {

struct CampaignWorld {
    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::string playFabId;
    // Backend calls by name, with their argument written out, in the order sent.
    std::vector<std::pair<std::string, std::string>> calls;

    CampaignWorld() {
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        engine.journal().SetSink([this](const std::string& line) {
            auto json = engine::ParseJson(line);
            if (!json || (*json)["kind"] != "backend.call")
                return;
            calls.emplace_back((*json)["name"].get<std::string>(), engine::DumpJson((*json)["argument"]));
        });
        protocol::ProfileData profile = game::Profile::GetProfileData();
        profile.playerName = "Aldric";
        profile.level = 1;
        game::Profile::Setup(profile, false);
    }

    static game::CampaignManager& Manager() {
        game::CampaignManager* manager = game::CampaignManager::Instance();
        if (!manager)
            throw std::runtime_error("no campaign manager");
        return *manager;
    }
    // The campaign scripts sent, by name.
    std::size_t Sent(const std::string& name) const {
        std::size_t count = 0;
        for (const auto& call : calls)
            count += call.first == name ? 1 : 0;
        return count;
    }
    // The line on the overlay; empty while it is hidden.
    static std::string Shown() {
        game::CampaignManager& manager = Manager();
        engine::Object* ui = manager.dialogsUI.Get();
        if (!ui || !ui->activeInHierarchy() || manager.speakers.empty() || !manager.speakers[0].Get())
            return "";
        return manager.speakers[0]->dialogText->text;
    }
    static bool Tap() { return Manager().screenButton->Click(); }
    bool RewardPanelOpen() const {
        return engine.scenes().GetSceneByName(game::RewardController::kPanelName);
    }
    // The reward pop-up's current line's name, if it shows one.
    static std::string RewardShown() {
        game::RewardController* panel = game::RewardController::Instance();
        return panel ? panel->rewardView.rewardName->text : "";
    }
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                             sandbox::SandboxBackend::Now());
    }
    // Reads the inventory into the client, as after a grant.
    void RefreshInventory() {
        bool done = false;
        game::PlayfabManager::Instance()->UpdatePlayerInventory([&](const auto&) { done = true; });
        engine.RunUntil([&] { return done; }, 2.0);
    }
    // Has the backend create the repository's campaign and waits for the chapters.
    void CreateCampaign() {
        game::PlayfabManager::Instance()->CreateCampain();
        engine.RunUntil([] { return !game::GameManager::Instance()->GetCampaignChapters().empty(); }, 2.0);
    }
};

} // namespace world_test
