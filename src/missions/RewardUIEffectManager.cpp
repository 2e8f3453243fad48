#include "missions/RewardUIEffectManager.h"

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"

#include <fmt/format.h>

namespace game {

namespace {

void SetText(const engine::Handle<engine::Text>& label, std::string text) {
    if (engine::Text* shown = label.Get())
        shown->text = std::move(text);
}

} // namespace

void RewardUIEffectManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, true);
}

void RewardUIEffectManager::MissionUpdated(const std::string& missionType, const std::string& missionName) {
    onHoldUpdates_.push_back(MissionBanner{missionType, missionName});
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
    SetText(attackFactor, std::to_string(description.attack));
    SetText(defenceFactor, std::to_string(description.defence));
    SetText(healthFactor, std::to_string(description.health));
    SetText(effectValueFactor, std::to_string(description.effectValue));
    SetText(itemName, description.name);
    if (engine::Image* image = skillImage.Get()) {
        const GameManager* game = GameManager::Instance();
        const auto sprite = game ? game->GetSprite(description.skillIcon) : std::nullopt;
        image->sprite = sprite.value_or("");
    }
    const std::string translated = engine::Engine::Current().localization().Translate(description.term);
    const protocol::PassiveEffectData* effect = description.passiveEffect;
    if (effect && effect->power != 0)
        SetText(descriptionText, fmt::format("{} {}", translated, effect->power));
    else if (effect && effect->percentage != 0)
        SetText(descriptionText, fmt::format("{} {}%", translated, effect->percentage));
    else
        SetText(descriptionText, translated);
    if (engine::Object* popUp = itemDescriptionObject.Get())
        popUp->SetActive(true);
}

void RewardUIEffectManager::ThrowNotification(const std::string& message) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Notification", false);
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

RewardUIEffectManager& RewardUIEffectManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("RewardUIEffectManager");
    auto& manager = root.AddComponent<RewardUIEffectManager>();

    engine::Object& popUp = engine::MakePanel(root, "ItemDescription", false);
    manager.itemDescriptionObject = &popUp;
    manager.itemName = &engine::MakeText(popUp, "ItemName", "");
    manager.skillImage = &engine::MakeImage(popUp, "SkillImage", "");
    engine::MakeText(popUp, "AttackLabel", "Attack");
    manager.attackFactor = &engine::MakeText(popUp, "AttackFactor", "0");
    engine::MakeText(popUp, "DefenceLabel", "Defence");
    manager.defenceFactor = &engine::MakeText(popUp, "DefenceFactor", "0");
    engine::MakeText(popUp, "HealthLabel", "Health");
    manager.healthFactor = &engine::MakeText(popUp, "HealthFactor", "0");
    engine::MakeText(popUp, "EffectValueLabel", "Effect");
    manager.effectValueFactor = &engine::MakeText(popUp, "EffectValueFactor", "0");
    manager.descriptionText = &engine::MakeText(popUp, "DescriptionText", "");
    engine::MakeButton(popUp, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&manager, &RewardUIEffectManager::HideItemDescription));
    popUp.SetActive(false);

    engine::Object& notification = engine::MakePanel(root, "NotificationPanel", false);
    manager.notificationPanel = &notification;
    engine::Object& content = notification.AddChild("Content");
    engine::MakeText(content, "NotificationText", "");
    engine::Handle<engine::Object> notificationHandle(&notification);
    engine::MakeButton(notification, "CloseButton", "Close")
        .onClick.AddPersistentListener([notificationHandle] { engine::Show(notificationHandle, false); });
    notification.SetActive(false);
    return manager;
}

} // namespace game
