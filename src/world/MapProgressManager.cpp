/*
 * Adds up the stars of the progress store, fills the star bar and lays out the chests.
 * rewardRecieved is both the number of chests received and the index of the next one to offer;
 * rewardOrder counts the received chests a pass meets, which is how later chests wait for earlier
 * ones. A tap sends a claim to the backend, and only an accepted answer moves rewardRecieved on,
 * writes it back and lays the chests out again.
 */
#include "world/MapProgressManager.h"

#include "backend/PlayfabManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "world/Data.h"

#include <fmt/format.h>

#include <numeric>

namespace game {

namespace {

std::size_t At(std::int32_t index) {
    return static_cast<std::size_t>(index);
}

} // namespace

std::int32_t MapProgressManager::CalculatePlayerStars() {
    // Summed in 64 bits and clamped afterwards, so that large stored values cannot overflow the
    // 32-bit result.
    std::int64_t sum = 0;
    for (const auto& [index, stars] : Data::levelProcessDictionary())
        sum += stars;
    playerStars = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
    return playerStars;
}

void MapProgressManager::Start() {
    CalculatePlayerStars();
    if (engine::Object* bar = progressBar.Get()) {
        // The fill is clamped but the text is not: 88 stars fill half the bar, while 200 stars
        // fill it whole and still read 200/176.
        if (bar->childCount() > 0)
            if (auto* fill = bar->child(0).GetComponent<engine::Image>())
                fill->fillAmount =
                    std::clamp(static_cast<float>(playerStars) / TOTALPOSSIBLESTARS, 0.0f, 1.0f);
        if (auto* count = bar->GetComponentInChildren<engine::Text>(true))
            count->text = fmt::format("{}/{}", playerStars, TOTALPOSSIBLESTARS);
    }
    // Must be read before the check, which compares each chest's index with it.
    rewardRecieved = Data::mapRewardProgress();
    CheckRewardProgress();
}

// With 90 stars and one chest received, chest 0 is ticked and raises rewardOrder to 1, chest 1 is
// then offered, and the mark of 120 ends the pass.
void MapProgressManager::CheckRewardProgress() {
    if (playerStars < kChestTable[0].stars)
        return;
    CheckForChest(0);
    if (playerStars < kChestTable[1].stars)
        return;
    if (rewardOrder == 1)
        CheckForChest(1);
    if (playerStars < kChestTable[2].stars)
        return;
    if (rewardOrder == 2)
        CheckForChest(2);
    if (playerStars >= kChestTable[3].stars && rewardOrder > 2)
        CheckForChest(3);
}

// The index equal to rewardRecieved is the next chest and gets its button. Any other index is
// drawn as received, so the caller must not pass a chest that lies beyond the next one.
void MapProgressManager::CheckForChest(std::int32_t index) {
    if (index < 0 || At(index) >= recieveButton.size() || At(index) >= checkmarkImages.size())
        return;
    engine::Button* button = recieveButton[At(index)].Get();
    if (index == rewardRecieved) {
        engine::Show(recieveButton[At(index)], true);
        // A later check offers the same chest again: one claim per tap.
        if (button) {
            button->onClick.RemoveAllListeners();
            // Indices count from 0 but claims from 1: the button at index 2 claims chest 3.
            button->onClick.AddListener([this, index] { ClaimProgressReward(index + 1); });
        }
        return;
    }
    engine::Show(recieveButton[At(index)], false);
    engine::Show(checkmarkImages[At(index)], true);
    // An offered chest returns before this step, so it holds back the chests after it.
    ++rewardOrder;
}

void MapProgressManager::ClaimProgressReward(std::int32_t rewardNumber) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        engine::Log::Failure("The chest {} cannot be claimed: there is no backend service", rewardNumber);
        return;
    }
    engine::Show(loadingPanel, true);
    // The answer may come after the map has been left, so the callbacks hold a handle and look the
    // manager up again before touching it.
    const engine::Handle<MapProgressManager> self(this);
    playfab->ExecuteCloudScript(
        kScript, engine::Json(std::to_string(rewardNumber)),
        [self, rewardNumber](const engine::Json& result) {
            MapProgressManager* manager = self.Get();
            if (!manager)
                return;
            // A refusal leaves rewardRecieved and the button's listener as they were, so the same
            // chest can be tapped again.
            if (!PlayfabManager::ReadResponse(result)) {
                manager->HideLoading();
                return;
            }
            manager->Claimed(rewardNumber);
        },
        [self] {
            if (MapProgressManager* manager = self.Get())
                manager->HideLoading();
        },
        [self, rewardNumber] {
            engine::Log::Error("{} answered chest {} without a result; nothing received", kScript,
                               rewardNumber);
            if (MapProgressManager* manager = self.Get())
                manager->HideLoading();
        });
}

void MapProgressManager::HideLoading() {
    engine::Show(loadingPanel, false);
}

void MapProgressManager::Claimed(std::int32_t rewardNumber) {
    // Set before the check so that the pass offers the following chest: after chest 2 the value is
    // 2, the index of chest 3.
    rewardRecieved = rewardNumber;
    Data::CheckOpenedChests(std::to_string(rewardNumber));
    CheckRewardProgress();
    // The claimed chest is drawn here directly because the pass above can skip it. If Start
    // counted one received chest, rewardOrder goes from 1 to 2 at chest 0, and the test for chest
    // 1 no longer matches.
    const std::int32_t index = rewardNumber - 1;
    if (index >= 0 && At(index) < kChests) {
        if (At(index) < recieveButton.size())
            engine::Show(recieveButton[At(index)], false);
        if (At(index) < checkmarkImages.size())
            engine::Show(checkmarkImages[At(index)], true);
        if (At(index) < rewardIcons.size())
            if (engine::Object* icon = rewardIcons[At(index)].Get(); icon && icon->childCount() > 0)
                if (auto* text = icon->child(0).GetComponent<engine::Text>())
                    text->text = "Done";
    }
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, true);
    // The next pass has to count the received chests from zero again.
    rewardOrder = 0;
    HideLoading();
    ShowTheCorrectNotification(rewardNumber);
}

void MapProgressManager::ShowTheCorrectNotification(std::int32_t rewardNumber) {
    // Testing for less than 1 first matters, as At would turn a negative number into a huge
    // unsigned one. Chest 4 is still valid and reads row 3.
    if (rewardNumber < 1 || At(rewardNumber) > kChests)
        return;
    // The amounts shown and tracked come from this table, not from the backend's answer, so the
    // two have to be kept in step.
    const Chest& chest = kChestTable[At(rewardNumber - 1)];
    if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
        effects->ShowNotificationForReward(
            engine::Engine::Current().localization().Translate("Collected_Resources"), chest.gold,
            chest.runes, chest.gems, 0);
    if (auto* analytics = platform::analytics::CurrentAnalytics())
        for (const auto& [code, amount] :
             {std::pair{"GD", chest.gold}, std::pair{"GM", chest.gems}, std::pair{"RN", chest.runes}})
            analytics->TrackResource({platform::analytics::ResourceFlow::Source, code, 20, "Map Progress",
                                      std::to_string(amount)});
}

void MapProgressManager::ThrowNotification(const std::string& message) {
    PlayfabManager::ShowPopup(message);
}

// inMin and inMax must differ, since their difference is the divisor. The value is not clamped: 15
// mapped from 0..10 to 0..100 gives 150.
float MapProgressManager::Map(float value, float inMin, float inMax, float outMin, float outMax) {
    return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

MapProgressManager& MapProgressManager::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("MapProgress");
    auto& manager = root.AddComponent<MapProgressManager>();
    engine::Object& bar = root.AddChild("ProgressBar");
    engine::MakeBar(bar, "Fill", 0);
    engine::MakeText(bar, "Count", "");
    manager.progressBar = &bar;
    // The three lists grow together, so entry i of each belongs to row i of kChestTable.
    for (std::size_t i = 0; i < kChests; ++i) {
        const Chest& chest = kChestTable[i];
        engine::Object& icon = root.AddChild(fmt::format("Chest{}", i + 1));
        engine::MakeText(icon, "Text", fmt::format("Chest {}: {} stars", i + 1, chest.stars));
        manager.rewardIcons.emplace_back(&icon);
        engine::Button& receive = engine::MakeButton(icon, "Receive", fmt::format("Open chest {}", i + 1));
        receive.gameObject().SetActive(false);
        manager.recieveButton.emplace_back(&receive);
        engine::Image& check = engine::MakeImage(icon, "Checkmark", "Checkmark");
        check.described = true;
        check.gameObject().SetActive(false);
        manager.checkmarkImages.emplace_back(&check.gameObject());
    }
    engine::Object& loading = engine::MakeText(root, "Loading", "Opening the chest...").gameObject();
    loading.SetActive(false);
    manager.loadingPanel = &loading;
    return manager;
}

} // namespace game
