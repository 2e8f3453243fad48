#include "missions/RewardUIEffectManager.h"

#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/NotificationPanel.h"

#include <fmt/format.h>

namespace game {

void RewardUIEffectManager::Awake() {
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    levelUpRewards = {{3, {"Barbarian", ""}}, {4, {"", "The Mine"}}, {5, {"", "Town Shop"}},
                      {6, {"", "The Arena"}}, {7, {"", "The Boss"}}, {8, {"", "The Underworld"}}};
    levelupPackages = {{5, "resource.1"}, {6, "noble.deal"}, {10, "resource.2"}};
    levelsKeys.clear();
    for (const auto& [level, token] : Settings::Current().levelEventTokens) {
        if (auto parsed = engine::ParseInt32(level))
            levelsKeys[*parsed] = token;
        else
            engine::Log::Error("The level event token {} is set for \"{}\", which is no level", token, level);
    }
}

void RewardUIEffectManager::OnEnable() {
    if (Instance() != this)
        return;
    bannerQueue_ = StartRoutine(MissionBannerQueue());
    if (!levelToken_)
        levelToken_ = Profile::SubscribeToLevelUpdate([this] { LevelUp(); });
}

void RewardUIEffectManager::OnDisable() {
    if (levelToken_)
        Profile::UnsubscribeFromLevelUpdate(*std::exchange(levelToken_, std::nullopt));
    // The routines stop with the manager; a banner they were showing goes with them.
    updating_ = false;
    engine::Show(missionProgressPanel, false);
}

std::optional<std::size_t> RewardUIEffectManager::RewardSlot(std::string_view currencyCode) {
    for (std::size_t slot = 0; slot < kRewardCodes.size(); ++slot)
        if (kRewardCodes[slot] == currencyCode)
            return slot;
    return std::nullopt;
}

void RewardUIEffectManager::ShowRewardEffect(const std::string& currencyCode) {
    SoundManager::PlayEffect("CurrencyGain");
    const std::optional<std::size_t> slot = RewardSlot(currencyCode);
    if (slot && rewardObject[*slot].Get())
        StartRoutine(FlyIn(*slot));
}

engine::Routine RewardUIEffectManager::FlyIn(std::size_t slot) {
    const engine::Handle<engine::Object> iconHandle = rewardObject[slot];
    engine::Object* icon = iconHandle.Get();
    engine::Transform& transform = icon->transform();
    const engine::Vector3 home = transform.localPosition;
    if (const engine::Object* hud = playerHudPlaceHolder.Get())
        transform.SetPosition(hud->transform().position());
    const engine::Vector3 landed = transform.localPosition;
    engine::Vector3 from = landed;
    if (const engine::Object* start = startingPosition.Get()) {
        transform.SetPosition(start->transform().position());
        from = transform.localPosition;
        transform.localPosition = landed;
    }
    icon->SetActive(true);
    engine::TweenHandle motion = engine::Tween::MoveFrom(*icon, from, kFlyInSeconds);
    co_await engine::WaitForSeconds{kFlyInShownSeconds};
    // Hidden before the motion ends; stopped, so that it does not carry the icon off its place again.
    motion.Cancel();
    if (engine::Object* shown = iconHandle.Get()) {
        shown->SetActive(false);
        shown->transform().localPosition = home;
    }
}

bool RewardUIEffectManager::ItemDescriptionShown() const {
    const engine::Object* popUp = itemDescriptionObject.Get();
    return popUp && popUp->activeSelf();
}

void RewardUIEffectManager::HideItemDescription() {
    if (engine::Object* popUp = itemDescriptionObject.Get())
        popUp->SetActive(false);
}

bool RewardUIEffectManager::CloseShownDescription() {
    if (!ItemDescriptionShown())
        return false;
    HideItemDescription();
    return true;
}

void RewardUIEffectManager::ShowItemDescription(const protocol::InventoryItem& item, int /*prestige*/) {
    if (CloseShownDescription())
        return;
    OpenDescription({.attack = item.attack,
                     .defence = item.defence,
                     .health = item.health,
                     .effectValue = item.skillPower,
                     .name = item.itemName.value_or(""),
                     .skillIcon = item.skillIcon.value_or(""),
                     .term = item.desc.value_or(""),
                     .passiveEffect = item.passiveEffect.get()});
}

void RewardUIEffectManager::ShowItemDescription(const std::optional<ItemDB>& item) {
    if (CloseShownDescription())
        return;
    if (!item) {
        engine::Log::Error("Item description: no catalogue entry to describe");
        return;
    }
    const auto& tiers = PlayerInventory::RarityMapping();
    const auto tier = tiers.find(item->Rarity);
    if (tier == tiers.end())
        engine::Log::Error("Item description: '{}' has the unknown rarity '{}'", item->itemID, item->Rarity);
    OpenDescription({.attack = item->attack,
                     .defence = item->defence,
                     .health = item->health,
                     .effectValue = tier == tiers.end() ? 0 : tier->second,
                     .name = item->weaponName,
                     .skillIcon = item->skillIcon,
                     .term = item->skillDescription,
                     .passiveEffect = item->passiveEffect.get()});
}

void RewardUIEffectManager::OpenDescription(const Description& description) {
    engine::Write(attackFactor, std::to_string(description.attack));
    engine::Write(defenceFactor, std::to_string(description.defence));
    engine::Write(healthFactor, std::to_string(description.health));
    engine::Write(effectValueFactor, std::to_string(description.effectValue));
    engine::Write(itemName, description.name);
    if (engine::Image* image = skillImage.Get()) {
        const GameManager* game = GameManager::Instance();
        const auto sprite = game ? game->GetSprite(description.skillIcon) : std::nullopt;
        image->sprite = sprite.value_or("");
    }
    const std::string translated = engine::Engine::Current().localization().Translate(description.term);
    const protocol::PassiveEffectData* effect = description.passiveEffect;
    if (effect && effect->power != 0)
        engine::Write(descriptionText, fmt::format("{} {}", translated, effect->power));
    else if (effect && effect->percentage != 0)
        engine::Write(descriptionText, fmt::format("{} {}%", translated, effect->percentage));
    else
        engine::Write(descriptionText, translated);
    if (engine::Object* popUp = itemDescriptionObject.Get())
        popUp->SetActive(true);
}

void RewardUIEffectManager::ThrowNotification(const std::string& message) {
    SoundManager::PlayEffect("Notification");
    engine::Object* panel = notificationPanel.Get();
    if (!panel) {
        engine::Log::Error("No notification panel to show: {}", message);
        return;
    }
    engine::Object* content = panel->childCount() > 0 ? &panel->child(0) : nullptr;
    if (engine::Text* text = content ? content->GetComponentInChildren<engine::Text>(true) : nullptr)
        text->text = message;
    panel->SetActive(true);
}

NotificationPanel* RewardUIEffectManager::Notification() const {
    const engine::Object* panel = notificationPanel.Get();
    return panel ? panel->GetComponent<NotificationPanel>() : nullptr;
}

void RewardUIEffectManager::ShowNotificationForReward(const std::string& notificationMessage,
                                                      std::int32_t goldAmount, std::int32_t runeAmount,
                                                      std::int32_t gemAmount, std::int32_t expAmount) {
    SoundManager::PlayEffect("Notification");
    NotificationPanel* view = Notification();
    if (!view) {
        engine::Log::Error("No notification panel to show: {}", notificationMessage);
        return;
    }
    if (goldAmount != 0)
        view->ShowGoldReward(goldAmount);
    if (runeAmount != 0)
        view->ShowRuneReward(runeAmount);
    if (gemAmount != 0)
        view->ShowGemReward(gemAmount);
    if (expAmount != 0)
        view->ShowEXPReward(expAmount);
    view->gameObject().SetActive(true);
    view->SetNotificationText(notificationMessage);
}

} // namespace game
