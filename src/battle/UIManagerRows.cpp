// The battle interface's rows and counters: the heroes' info rows, the card views of a choice, the
// in-battle drop counters and the plain result panel.
#include "battle/BattleTicks.h"
#include "battle/UIManager.h"

#include "battle/CardView.h"
#include "battle/DropInfo.h"
#include "battle/UnitInfo.h"
#include "battle/UnitView.h"
#include "core/GameManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace game {

using engine::Handle;
using engine::Object;
using engine::Show;
using engine::Write;
using protocol::GameMode;

// ---- Info rows ----

void UIManager::AddCharacterInfo(std::shared_ptr<const protocol::CharacterData> characterData,
                                 const std::optional<protocol::UnitDetails>& unitDetails,
                                 const std::string& type, const std::string& playerName) {
    // Units of other types have no info row, and without a record there would be nothing to show
    // or to match later.
    if (type != UnitView::kHeroType || !characterData)
        return;
    bool ally = false;
    // With no player name given, the side follows from ownership: the hero is an ally when its
    // owner's id is the local player's.
    if (playerName.empty()) {
        ally = characterData->ownerPlayfabId.value_or("") == LocalPlayerId();
    } else {
        // The server names the sides, as when a game is watched.
        ally = playerName == "Player0";
        // Here "Player0" takes the ally side and the first tab; any other name takes the other
        // side and the second tab. The tab text is written again for each hero, with the same
        // result.
        const engine::Localization& terms = engine::Engine::Current().localization();
        if (ally)
            Write(view.playerOneTab, terms.Translate("PlayerOne"));
        else
            Write(view.playerTwoTab, terms.Translate("PlayerTwo"));
    }
    UnitInfoRow row;
    // The parameter is null after this move, so the code below reads the record through the row.
    // The row shares ownership, which keeps the record's address valid for the comparison in
    // UpdateCharacterInfo.
    row.record = std::move(characterData);
    Object* parent = ally ? view.allyUnitParent.Get() : view.otherUnitParent.Get();
    // If the view cannot be made, the row is still stored with an empty info handle. The hero is
    // then known, but updates to it have nothing to draw on.
    if (Object* copy = parent
                           ? engine::Engine::Current().resources().Instantiate(view.unitInfoTemplate, parent)
                           : nullptr) {
        copy->transform().localPosition.z = 0;
        if (auto* info = copy->GetComponent<UnitInfo>()) {
            const protocol::CharacterData& record = *row.record;
            info->Setup(record.hp, record.attackPower, record.defense,
                        unitDetails ? unitDetails->squareIcon : "", record.inventoryItems);
            row.info = Handle<UnitInfo>(info);
        }
    }
    (ally ? playerUnitInfos : otherUnitInfos).push_back(std::move(row));
    // Stored for the heroes of both sides, even when the optional is empty, so each reader has to
    // test an entry first. The cards of a choice and the arena's damage rows draw on this list.
    cachedUnitDetails.push_back(unitDetails);
}

void UIManager::UpdateCharacterInfo(const protocol::CharacterData& characterData, const std::string& type) {
    if (type != UnitView::kHeroType)
        return;
    // A row is matched by the address of its record, not by its contents. The caller has to pass
    // the very object that was given to AddCharacterInfo; an equal copy finds no row and changes
    // nothing.
    for (const auto* rows : {&playerUnitInfos, &otherUnitInfos})
        for (const UnitInfoRow& row : *rows)
            if (row.record.get() == &characterData) {
                if (UnitInfo* info = row.info.Get())
                    info->UpdateInfo(characterData.hp, characterData.attackPower, characterData.defense,
                                     characterData.inventoryItems);
                return;
            }
}

// ---- The cards of a choice ----

void UIManager::ShowCards(const std::vector<protocol::CardData>& cards) {
    Object* parent = view.cardsParent.Get();
    if (!parent)
        return;
    engine::Resources& resources = engine::Engine::Current().resources();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // The card's tier selects the template. A card whose view cannot be made is skipped, and
        // the others still appear.
        Object* copy = resources.Instantiate(CardView::TemplateFor(cards[i].cardTier), parent);
        CardView* card = copy ? copy->GetComponent<CardView>() : nullptr;
        if (!card)
            continue;
        // The position in the list is what SelectCard receives, not the number of views made. If
        // the second of three cards fails, the third still reports 2.
        const int index = static_cast<int>(i);
        card->Setup(cards[i], cachedUnitDetails, [self = Handle<UIManager>(this), index] {
            if (UIManager* ui = self.Get())
                ui->SelectCard(index);
        });
    }
}

// ---- Drops, game end, reset ----

void UIManager::DisplayDrops(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    // Played once for each call, however many drops the list holds.
    battle_ticks::PlaySound("CurrencyGain");
    const GameManager* game = GameManager::Instance();
    for (const protocol::DroppedRewards& reward : droppedRewards) {
        // Skipped before the look-up, so an amount of zero neither creates a counter nor touches
        // one.
        if (reward.amount == 0)
            continue;
        const std::string itemType = reward.itemType.value_or("");
        // Each type has one counter. A first drop of 30 "GD" creates it, and a later 20 goes to
        // the same counter through UpdateDrop, even when both stand in the same list.
        const auto counter = std::find_if(dropInfos.begin(), dropInfos.end(),
                                          [&](const DropCounter& drop) { return drop.itemType == itemType; });
        if (counter != dropInfos.end()) {
            if (DropInfo* info = counter->info.Get())
                info->UpdateDrop(reward.amount);
            // Reached with or without a live view, so a known type never gets a second entry.
            continue;
        }
        DropCounter drop{itemType, {}};
        Object* parent = view.dropsParent.Get();
        Object* copy = parent
                           ? engine::Engine::Current().resources().Instantiate(view.dropInfoTemplate, parent)
                           : nullptr;
        if (DropInfo* info = copy ? copy->GetComponent<DropInfo>() : nullptr) {
            const auto icon = game ? game->assetsManager.GetIcon(itemType) : std::nullopt;
            info->Setup(icon.value_or(""), reward.amount, true, itemType);
            drop.info = Handle<DropInfo>(info);
        }
        // Added even when no view could be made. ShowStageResult and DisplayAdPanel therefore test
        // the handle before they read the total.
        dropInfos.push_back(std::move(drop));
    }
}

void UIManager::ClearRows() {
    // The views are destroyed under their parents and the lists that refer to them are emptied in
    // the same call, so no row is left pointing at a removed view.
    engine::DestroyChildren(view.dropsParent);
    engine::DestroyChildren(view.allyUnitParent);
    engine::DestroyChildren(view.otherUnitParent);
    // Clearing the rows also gives up their share of the character records.
    playerUnitInfos.clear();
    otherUnitInfos.clear();
    // The stage result and the advert offer are built from this list, so both have to be done with
    // it by now. The next level starts counting from nothing.
    dropInfos.clear();
    // The boss panel stays: no next level follows a boss battle.
    const ResultPanels& results = view.results;
    results.arena.Deactivate();
    results.stage.Deactivate();
    results.mine.Deactivate();
    results.som.Deactivate();
    results.underworld.Deactivate();
    // From here on no result counts as shown, until DisplayGameEnd records the next one.
    gameEndShown.reset();
}

} // namespace game
