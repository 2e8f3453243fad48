// The arena panel's chest slots: reading them, the four hosted functions that change them, and the
// opening sequence of a claimed chest.
#include "backend/PlayfabManager.h"
#include "community/ArenaController.h"
#include "community/ChestView.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "missions/RewardModel.h"
#include "platform/backend/BackendClient.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>

namespace game {

namespace {

using engine::Log;

// The state shown for a player with no stored chests. One empty chest is made and copied into
// every slot, so all slots carry the same UTC time, taken from the engine's clock.
std::vector<protocol::ArenaChest> EmptySlots() {
    return std::vector<protocol::ArenaChest>(
        protocol::kArenaChestSlots,
        protocol::EmptyArenaChest(engine::Engine::Current().clock().system().UtcNow()));
}

// Finds the display name of a currency by its exact code. An unknown code, or no GameManager,
// gives "", and the reward line is then still added but without a name.
std::string CurrencyName(const std::string& code) {
    const GameManager* manager = GameManager::Instance();
    if (!manager)
        return "";
    for (const auto& currency : manager->VirtualCurrencies())
        if (currency.code == code)
            return currency.displayName;
    return "";
}

} // namespace

// Asks for the stored slots and returns at once; the views change only when the answer arrives.
// The chest functions call this after their reply, so what is shown comes from the server's data
// and is not worked out here.
void ArenaController::SetupChests() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The answer may come after the panel has been destroyed. The callbacks therefore hold a
    // handle and test it, where a captured this could dangle.
    const engine::Handle<ArenaController> self(this);
    backend->GetUserReadOnlyData(
        {protocol::kArenaChestsKey},
        [self](const platform::backend::UserData& data) {
            ArenaController* panel = self.Get();
            if (!panel)
                return;
            const std::string* stored = platform::backend::FindValue(data, protocol::kArenaChestsKey);
            // A missing key is not an error: it means that no chests are stored for this player,
            // and all slots are shown empty.
            if (!stored) {
                panel->SetupSlots(EmptySlots());
                return;
            }
            auto slots = engine::JsonHelper::FromJson<protocol::ArenaChest>(*stored);
            if (!slots) {
                Log::Error("The arena chests do not read ({}); the slots stay as they were", slots.error());
                return;
            }
            panel->SetupSlots(*slots);
        },
        [](const platform::backend::BackendError& error) {
            Log::Warning("The arena chests could not be read: {}", error.message);
        });
}

// Takes over the slots and hands each view its chest, its three callbacks (open, claim and skip,
// in that order) and its position. That position is the index the hosted functions receive.
void ArenaController::SetupSlots(const std::vector<protocol::ArenaChest>& slots) {
    arenaChests = slots;
    const engine::Handle<ArenaController> self(this);
    // The shorter list sets the limit. With five slots and four views, i runs from 0 to 3 and the
    // fifth chest stays in arenaChests unshown; with two slots, the last two views are not
    // touched.
    for (std::size_t i = 0; i < arenaChests.size() && i < chestViews.size(); ++i) {
        ChestView* view = chestViews[i].Get();
        if (!view)
            continue;
        const protocol::ArenaChest& chest = arenaChests[i];
        view->Setup(
            chest.chestId, chest.chestState, chest.remainTime,
            [self](int index) {
                if (ArenaController* panel = self.Get())
                    panel->OpenChest(index);
            },
            [self](int index, const std::string& chestId) {
                if (ArenaController* panel = self.Get())
                    panel->ClaimChest(index, chestId);
            },
            [self](int index, std::int32_t cost) {
                if (ArenaController* panel = self.Get())
                    panel->SkipChest(index, cost);
            },
            static_cast<int>(i));
    }
}

// The shared way to the hosted functions that act on one slot. The index travels as decimal text,
// so slot 2 is sent as "2". Without a PlayfabManager the call is logged and dropped, and onReply
// never runs, so the slots are not read again either.
void ArenaController::ChestFunction(const char* functionName, int index,
                                    std::function<void(const engine::Json&)> onReply) {
    PlayfabManager* requests = PlayfabManager::Instance();
    if (!requests) {
        Log::Error("No backend layer for {}", functionName);
        return;
    }
    requests->ExecuteCloudFunction(functionName, std::to_string(index), std::move(onReply), {}, true);
}

void ArenaController::OpenChest(int index) {
    const engine::Handle<ArenaController> self(this);
    ChestFunction(kOpenChest, index, [self](const engine::Json& result) {
        // The value returned here is not used: the slots are read again whether or not the server
        // accepted the request, so a refusal also ends with the true state on screen.
        PlayfabManager::ReadResponse(result);
        if (ArenaController* panel = self.Get())
            panel->SetupChests();
        // This stands outside the test of the panel, so the inventory and the missions are
        // refreshed even if the panel has been closed in the meantime.
        if (PlayfabManager* requests = PlayfabManager::Instance()) {
            requests->UpdatePlayerInventory({}, {}, true);
            requests->UpdateMissionsData();
        }
    });
}

// The cost appears only in the question, as the translated term, a space and the number, so a cost
// of 20 ends the text with " 20". Only the index is sent to the server.
void ArenaController::SkipChest(int index, std::int32_t cost) {
    const std::string text =
        fmt::format("{} {}", engine::Engine::Current().localization().Translate(kSkipConfirmationTerm), cost);
    const engine::Handle<ArenaController> self(this);
    DisplayConfirmPanel(text, [self, index] {
        // The pop-up can still be open when the panel is gone, so the handle is tested when OK is
        // pressed, and once more when the reply arrives.
        ArenaController* panel = self.Get();
        if (!panel)
            return;
        panel->ChestFunction(kSkipChest, index, [self](const engine::Json& result) {
            PlayfabManager::ReadResponse(result);
            if (ArenaController* again = self.Get())
                again->SetupChests();
            if (PlayfabManager* requests = PlayfabManager::Instance())
                requests->UpdatePlayerInventory();
        });
    });
}

void ArenaController::ClaimChest(int index, const std::string& chestId) {
    const engine::Handle<ArenaController> self(this);
    // chestId is captured by value because the reply comes after this call has returned, when the
    // caller's string may no longer exist. It later picks the animation to play.
    ChestFunction(kAquireChest, index, [self, chestId](const engine::Json& result) {
        if (const auto body = PlayfabManager::ReadResponse(result)) {
            // The result field is itself JSON text and is parsed a second time. The view into it
            // is valid because body lives until the end of the if block.
            auto granted = engine::ReadRecord<protocol::GrantedRewards>(std::string_view(body->result));
            if (!granted)
                Log::Failure("AquireChest answered rewards that do not read: {}", granted.error());
            else if (ArenaController* panel = self.Get())
                panel->ShowChestGrantMessage(*granted, chestId);
            // Runs even when the rewards could not be parsed: the server has answered, so the
            // inventory may have changed although there is nothing to show.
            if (PlayfabManager* requests = PlayfabManager::Instance())
                requests->UpdatePlayerInventory();
        }
        // Reached after a failed answer too, so the slot shows what the server holds in either
        // case.
        if (ArenaController* panel = self.Get())
            panel->SetupChests();
    });
}

void ArenaController::DecreaseChestCooldown() {
    const engine::Handle<ArenaController> self(this);
    // Does not use ChestFunction, because the request concerns no single slot and is sent without
    // an argument. The reply is not examined; its arrival is just the signal to read the slots
    // again.
    if (auto* requests = PlayfabManager::Instance())
        requests->ExecuteCloudFunction(
            kDecreaseChestCooldown, std::nullopt,
            [self](const engine::Json&) {
                if (ArenaController* panel = self.Get())
                    panel->SetupChests();
            },
            {}, true);
}

void ArenaController::ShowChestGrantMessage(const protocol::GrantedRewards& grantedRewards,
                                            const std::string& chestId) {
    // The opener is shown before the routine starts, so it already covers the panel during the
    // wait of kOpeningWait seconds.
    engine::Show(arenaChestOpenerPanel, true);
    StartRoutine(OpeningSequence(grantedRewards, chestId));
}

// Both parameters are taken by value on purpose. The coroutine goes on after its caller has
// returned, and references would then point to objects that are gone.
engine::Routine ArenaController::OpeningSequence(protocol::GrantedRewards grantedRewards,
                                                 std::string chestId) {
    const engine::Handle<ArenaController> self(this);
    co_await engine::WaitForSeconds{kOpeningWait};
    // The panel may have been destroyed during the wait, so members are reached through the tested
    // handle from here on.
    ArenaController* panel = self.Get();
    if (!panel)
        co_return;
    Log::Message(kOpeningLog);
    // A chest id that matches no animation is no obstacle: nothing is animated and the rewards are
    // still listed.
    for (const auto& animation : panel->ChestAnimations) {
        engine::Object* object = animation.Get();
        if (!object || object->name() != chestId)
            continue;
        object->SetActive(true);
        engine::Tween::PunchPosition(*object, {15, 12, 1}, kPunchSeconds);
    }

    const protocol::ArenaRewards& rewards = grantedRewards.data;
    // Shared, because the callbacks below use the list after this coroutine has ended.
    auto lines = std::make_shared<RewardQueue>();
    // Captures lines by reference, which is fine as it is called only within this routine. An item
    // missing from the item database still gets a line, with an empty sprite, its id as the name
    // and an amount of 1.
    const auto itemLine = [&lines](const std::string& itemId, bool glow) {
        const auto record = PlayerInventory::GetItemDataBase(itemId);
        lines->push_back(
            {record ? GameManager::GameSprite(record->itemSprite) : std::string(), itemId, 1, glow});
    };
    if (!rewards.grantedItem.empty())
        itemLine(rewards.grantedItem, false);
    if (!rewards.grantedNFTItem.empty())
        itemLine(rewards.grantedNFTItem, true);
    // The lines are queued as item, NFT item, event token, currencies, and an empty id adds none
    // for the first three. A chest with an item, no NFT item, no token and two currencies gives
    // three lines.
    if (!rewards.grantedEventToken.id.empty())
        lines->push_back({GameManager::IconSprite(rewards.grantedEventToken.id), rewards.grantedEventToken.id,
                          rewards.grantedEventToken.giveValue, false});
    for (const protocol::CurrencyMap& currency : rewards.currency_rewards)
        lines->push_back(
            {GameManager::IconSprite(currency.id), CurrencyName(currency.id), currency.giveValue, false});

    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        Log::Error("No loading service to open the reward panel; the chest opener stays");
        co_return;
    }
    // RewardController::Instance() is looked up inside the callback, once the loading service
    // reports back, since the panel need not exist before that. The opener is hidden only by the
    // inner callback, so each earlier exit leaves it showing.
    loading->Open(RewardController::kPanelName, [self, lines] {
        RewardController* controller = RewardController::Instance();
        if (!controller) {
            Log::Warning("No reward panel to show the chest's rewards; the chest opener stays");
            return;
        }
        controller->DisplayReward(lines, [self] {
            if (ArenaController* again = self.Get())
                engine::Show(again->arenaChestOpenerPanel, false);
        });
    });
}

} // namespace game
