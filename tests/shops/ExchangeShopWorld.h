#pragma once

// What the exchange shop's suites share: a signed-in guest with the sandbox's repository content, the
// shop opened over the login scene, and readers of its cards, the reward pop-up and the analytics.
#include "ShopsTestWorld.h"

#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "engine/Text.h"
#include "missions/RewardController.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackend.h"
#include "shops/DealView.h"
#include "shops/ExchangeManager.h"
#include "shops/PackageView.h"

#include <chrono>

namespace shops_test {

struct ExchangeShopWorld : ShopsWorld {
    // 2026-01-15 (the world's default day) is a Thursday.
    static engine::UtcTime Thursday(std::chrono::seconds at = std::chrono::hours(12)) {
        return std::chrono::sys_days(std::chrono::January / 15 / 2026) + at;
    }

    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                             engine.clock().system().UtcNow());
    }
    void Grant(const std::string& catalog, const std::string& itemId) {
        ASSERT_TRUE(Inventory().GrantItem(catalog, itemId).ok()) << itemId;
    }
    std::int32_t Balance(const std::string& code) {
        const auto balances = Inventory().Balances();
        const auto found = balances.find(code);
        return found == balances.end() ? 0 : found->second;
    }

    // Opens the panel and waits for both lists to be read.
    game::ExchangeManager& OpenShop() {
        EXPECT_TRUE(world.screens().Open(game::ExchangeManager::kSceneName, true));
        engine.RunFor(0.2);
        game::ExchangeManager* shop = game::ExchangeManager::Instance();
        EXPECT_NE(shop, nullptr);
        return *shop;
    }

    template <class View> std::vector<View*> Cards(const engine::Handle<engine::Object>& parent) {
        std::vector<View*> cards;
        if (engine::Object* object = parent.Get())
            for (std::size_t i = 0; i < object->childCount(); ++i)
                if (auto* view = object->child(i).GetComponent<View>();
                    view && !object->child(i).IsDestroying())
                    cards.push_back(view);
        return cards;
    }
    std::vector<std::string> PackageNames(game::ExchangeManager& shop) {
        std::vector<std::string> names;
        for (auto* card : Cards<game::PackageView>(shop.packageParent))
            names.push_back(card->bundleName->text);
        return names;
    }

    // The reward pop-up's current line: name and amount, or empty without the panel.
    std::pair<std::string, std::string> RewardLine() {
        auto* panel = game::RewardController::Instance();
        if (!panel)
            return {};
        return {panel->rewardView.rewardName->text, panel->rewardView.rewardAmount->text};
    }
    bool Played(const std::string& clip) {
        for (const auto& play : engine.audio().plays())
            if (play.clip == clip)
                return true;
        return false;
    }
};

} // namespace shops_test
