/*
 * Shows one hero at a time: its model under the preview camera, its gear in four slots and its
 * skill texts. UpdateView drives the rest. It hides the current models, reuses the hero's kept
 * model or has CreateModel make one, dresses it, then resets and refills the slots. Gear arrives
 * as instance ids, which PlayerInventory turns into item ids for the model's look or into owned
 * items for the slots. A hero without a model still gets its slots and skill texts.
 */
#include "heroes/HeroViewHandler.h"

#include "battle/GameController.h"
#include "battle/UnitSkin.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersInventory.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"

namespace game {

namespace {

using engine::Log;
using protocol::InventoryItem;

std::string HeroName(protocol::HeroClass hero) {
    return std::string(ItemEnumNames::Name(hero));
}

// Falls back to the name itself when there is no GameManager or it has no sprite of that name.
std::string GameSprite(const std::string& name) {
    const GameManager* game = GameManager::Instance();
    const auto sprite = game ? game->GetSprite(name) : std::nullopt;
    return sprite ? *sprite : name;
}

// An empty term gives an empty text without a lookup.
std::string Translated(const std::string& term) {
    return term.empty() ? std::string() : engine::Engine::Current().localization().Translate(term);
}

} // namespace

// The worn skin is stored as an instance id and has to be turned into an item id before its rarity
// can be read. With no equipment record, no skin, an unknown id or a rarity other than Mystic, the
// result is the hero's own name.
std::string HeroViewHandler::PresentationName(protocol::HeroClass hero) {
    const std::string heroName = HeroName(hero);
    const auto equipments = CharactersInventory::GetCharacterEquipments(heroName);
    if (!equipments || equipments->skin.empty())
        return heroName;
    const std::string skinId = PlayerInventory::GetItemId(equipments->skin);
    if (skinId.empty())
        return heroName;
    const auto skin = PlayerInventory::GetItem(skinId);
    return skin && skin->itemRarity == protocol::InventoryItemRarity::Mystic ? skinId : heroName;
}

// Returns null when there is no camera, no template or no UnitSkin on the model. UpdateView then
// stores nothing for the hero, so the next time it is shown the creation is tried again.
UnitSkin* HeroViewHandler::CreateModel(protocol::HeroClass hero) {
    engine::Object* parent = previewCamera.Get();
    if (!parent)
        return nullptr;
    auto& resources = engine::Engine::Current().resources();
    std::string path = kModelsFolder + PresentationName(hero);
    // A Mystic skin without a model of its own is shown on the hero's model.
    if (!resources.HasTemplate(path))
        path = kModelsFolder + HeroName(hero);
    if (!resources.HasTemplate(path)) {
        Log::Warning("The hero {} has no model to preview ({})", HeroName(hero), path);
        return nullptr;
    }
    engine::Object* model = resources.Instantiate(path, parent);
    if (!model)
        return nullptr;
    model->transform().localEulerAngles = {};
    UnitSkin* skin = model->GetComponent<UnitSkin>();
    if (!skin)
        skin = model->GetComponentInChildren<UnitSkin>(true);
    if (!skin) {
        Log::Warning("The model {} has no look to dress", path);
        // Without this the rejected model would stay under the camera, although no entry in
        // unitSkins refers to it.
        engine::Destroy(*model);
        return nullptr;
    }
    return skin;
}

void HeroViewHandler::UpdateView(protocol::HeroClass hero,
                                 const std::optional<HeroEquipments>& heroEquipments) {
    // Effects under the camera keep playing; only the other heroes' models go.
    if (engine::Object* camera = previewCamera.Get())
        for (std::size_t i = 0; i < camera->childCount(); ++i)
            if (engine::Object& child = camera->child(i); !child.GetComponent<engine::ParticleSystem>())
                child.SetActive(false);

    UnitSkin* skin = nullptr;
    // A kept handle whose model has been destroyed yields null, and a new model then replaces the
    // entry.
    if (const auto found = unitSkins.find(hero); found != unitSkins.end())
        skin = found->second.Get();
    if (!skin) {
        skin = CreateModel(hero);
        if (skin)
            unitSkins[hero] = engine::Handle<UnitSkin>(skin);
    }
    if (skin) {
        // The look may sit below the model's root: the root is the camera's child.
        engine::Object* model = &skin->gameObject();
        // Climbs to the object directly under the camera, because that is the level at which
        // models are hidden above. Activating just a nested look would leave its root hidden.
        while (model->parent() && model->parent() != previewCamera.Get())
            model = model->parent();
        model->SetActive(true);
        model->transform().localPosition = kModelPosition;
    }

    // All four slots are cleared first because UpdateEquipmentView leaves a slot alone when its id
    // is empty or unknown. Otherwise the previous hero's gear would remain visible.
    for (const EquipmentSlotView* slot : {&weapon, &ring, &necklace, &rune}) {
        engine::Picture(slot->image, defaultView);
        engine::Show(slot->level, false);
    }
    if (heroEquipments) {
        if (skin) {
            skin->WearWeapon(PlayerInventory::GetItemId(heroEquipments->weapon));
            // The skin slot holds a skin or a chroma; each goes on as what it is.
            const std::string lookId = heroEquipments->skin.empty()
                                           ? std::string()
                                           : PlayerInventory::GetItemId(heroEquipments->skin);
            const auto look = PlayerInventory::GetOwnedInstance(heroEquipments->skin);
            if (look && look->itemCategory == protocol::InventoryItemCategory::Chroma)
                skin->WearChroma(lookId);
            else
                skin->WearSkin(lookId);
        }
        UpdateEquipmentView(weapon, heroEquipments->weapon);
        UpdateEquipmentView(ring, heroEquipments->ring);
        UpdateEquipmentView(necklace, heroEquipments->necklace);
        UpdateEquipmentView(rune, heroEquipments->rune);
    }

    const auto details = GameController::LoadDetails(HeroName(hero));
    engine::Write(skillName, details ? Translated(details->skill) : std::string());
    engine::Write(skillDescription, details ? Translated(details->skillDescription) : std::string());
    if (details && !details->skillImage.empty())
        engine::Picture(skillImage, details->skillImage);
}

void HeroViewHandler::UpdateEquipmentView(const EquipmentSlotView& slot, const std::string& itemID) {
    const auto item = PlayerInventory::GetOwnedInstance(itemID);
    if (!item)
        return;
    engine::Picture(slot.image, GameSprite(item->iconName.value_or("")));
    // The badge appears from prestige 1 upwards. At 0 it is hidden, though its text is still
    // written.
    engine::Show(slot.level, item->prestige > 0);
    engine::Write(slot.levelText, std::to_string(item->prestige));
}

void HeroViewHandler::ToggleSkillDescription() {
    if (engine::Object* popup = skillDescriptionPopup.Get())
        popup->SetActive(!popup->activeSelf());
}

} // namespace game
