// The battle interface's rows and counters: the heroes' info rows, the card views of a choice, the
// in-battle drop counters and the plain result panel.
#include "battle/BattleTicks.h"
#include "battle/UIManager.h"

#include "battle/UnitView.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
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

void UIManager::ShowRow(const UnitInfoRow& info) {
    const protocol::CharacterData& record = *info.record;
    Write(info.name, record.name.value_or(""));
    Write(info.health, fmt::format("{} / {}", record.hp, record.maxHP));
    Write(info.energy, std::to_string(record.energy));
}

void UIManager::AddCharacterInfo(std::shared_ptr<const protocol::CharacterData> characterData,
                                 const std::optional<protocol::UnitDetails>& unitDetails,
                                 const std::string& type, const std::string& playerName) {
    if (type != UnitView::kHeroType || !characterData)
        return;
    const bool ally = playerName.empty() ? characterData->ownerPlayfabId.value_or("") == LocalPlayerId()
                                         : playerName == "Player0";
    Object* parent = ally ? view.allyUnitParent.Get() : view.otherUnitParent.Get();
    UnitInfoRow info;
    info.record = std::move(characterData);
    if (parent) {
        Object& row = parent->AddChild("UnitInfo");
        info.row = Handle<Object>(&row);
        info.name = Handle<engine::Text>(&engine::MakeText(row, "Name", ""));
        info.health = Handle<engine::Text>(&engine::MakeText(row, "Health", ""));
        info.energy = Handle<engine::Text>(&engine::MakeText(row, "Energy", ""));
    }
    ShowRow(info);
    (ally ? playerUnitInfos : otherUnitInfos).push_back(std::move(info));
    cachedUnitDetails.push_back(unitDetails);
}

void UIManager::UpdateCharacterInfo(const protocol::CharacterData& characterData, const std::string& type) {
    if (type != UnitView::kHeroType)
        return;
    for (const auto* rows : {&playerUnitInfos, &otherUnitInfos})
        for (const UnitInfoRow& info : *rows)
            if (info.record.get() == &characterData) {
                ShowRow(info);
                return;
            }
}

// ---- Drops, game end, reset ----

void UIManager::DisplayDrops(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    battle_ticks::PlaySound("CurrencyGain");
    for (const protocol::DroppedRewards& reward : droppedRewards) {
        if (reward.amount == 0)
            continue;
        const std::string itemType = reward.itemType.value_or("");
        auto counter = std::find_if(dropInfos.begin(), dropInfos.end(),
                                    [&](const DropCounter& drop) { return drop.itemType == itemType; });
        if (counter == dropInfos.end()) {
            DropCounter drop{itemType, 0, {}};
            if (Object* parent = view.dropsParent.Get())
                drop.text = Handle<engine::Text>(&engine::MakeText(*parent, itemType, "0"));
            dropInfos.push_back(std::move(drop));
            counter = std::prev(dropInfos.end());
        }
        counter->total += reward.amount;
        Write(counter->text, std::to_string(counter->total));
    }
}

engine::Routine UIManager::DisplayGameEnd(std::string respond, protocol::GameMode mode, bool win) {
    *MainNetworkManager::gameEnded = true;
    if (engine::Animator* animator = view.skillAnimator.Get())
        animator->SetBool("Active", false);
    co_await engine::WaitForSeconds{kGameEndSeconds};
    co_await engine::NextFrame{};
    if (engine::Button* skill = view.skillButton.Get())
        skill->gameObject().SetActive(false);
    onGameEnded.Raise();
    // A spectator has no result panel.
    if (mode == GameMode::Spectator)
        co_return;
    gameEndShown = GameEndResult{mode, win, std::move(respond)};
    battle_ticks::PlaySound(win ? "Win" : "Lose");
    Show(view.resultPanel, true);
    Write(view.resultText, win ? "Win" : "Lose");
}

void UIManager::DisplayAdPanel() {
    adPanelShown = true;
}

void UIManager::UpdateAdRewards(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    adRewards.insert(adRewards.end(), droppedRewards.begin(), droppedRewards.end());
    adPanelShown = false;
}

void UIManager::ClearRows() {
    for (const auto* rows : {&playerUnitInfos, &otherUnitInfos})
        for (const UnitInfoRow& info : *rows)
            if (Object* row = info.row.Get())
                engine::Destroy(*row);
    playerUnitInfos.clear();
    otherUnitInfos.clear();
    for (const DropCounter& drop : dropInfos)
        if (engine::Text* text = drop.text.Get())
            engine::Destroy(text->gameObject());
    dropInfos.clear();
    Show(view.resultPanel, false);
    gameEndShown.reset();
}

void UIManager::ShowCards(const std::vector<protocol::CardData>&) {}

} // namespace game
