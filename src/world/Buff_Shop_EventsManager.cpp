/*
 * Turns backend answers into the widgets of the event screen: its stage list, its counts and its
 * shop. Start asks for the buffs, fills the shop and reads the stored personal record; when that
 * read has ended, well or badly, a cloud function is asked for a fresh record. That answer and the
 * answer to an unlock both go through ApplyPersonalData, which replaces eventPersonalData and
 * rebuilds the stage rows from it. The callbacks capture an engine handle instead of this and test
 * it first, because the screen can be gone by the time an answer comes.
 */
#include "world/Buff_Shop_EventsManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"
#include "protocol/GameServerRecords.h"
#include "world/EventShopRows.h"
#include "world/EventStageView.h"
#include "world/ShopItemHandler.h"

namespace game {

namespace {

// The picture of the first item a stage may give.
std::string LootPicture(std::int32_t stage) {
    const auto drops = InMemoryDataBase::GetEventStageDropInfo(stage);
    // No drop info and an empty loot list both give an empty picture name; the second test also
    // guards front(), which needs an element.
    if (!drops || drops->possibleLoot.empty())
        return {};
    const std::string& itemId = drops->possibleLoot.front().itemId;
    const auto record = PlayerInventory::GetItemDataBase(itemId);
    // An item without a record is looked up by its own id instead of a sprite name.
    return record ? GameManager::GameSprite(record->itemSprite) : GameManager::IconOrGameSprite(itemId);
}

} // namespace

// The braces fill EventStatusRow by position, so the values must keep the order of its fields.
EventStatusRow Buff_Shop_EventsManager::StatusRow() const {
    return {kEventStatus, EventStatusRow::ShowButton::WhenActive, true,
            EventStatusRow::ShowCountdown::UnlessEnded, true};
}

void Buff_Shop_EventsManager::Start() {
    ApplyEventStatus();
    UpdateBuffDuration();
    SetupShop();
    ReadStoredPersonalData();
}

// Without a backend neither the read nor the refresh goes out.
void Buff_Shop_EventsManager::ReadStoredPersonalData() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    // The refresh goes out once the stored record is in, so that its answer is the last word.
    backend->GetUserReadOnlyData(
        {EventPersonalData::kKey},
        [self](const platform::backend::UserData& data) {
            Buff_Shop_EventsManager* screen = self.Get();
            if (!screen)
                return;
            // A missing key or an unreadable text leaves eventPersonalData as it was. The rows are
            // not rebuilt here: that waits for the refresh's answer.
            if (const std::string* stored = platform::backend::FindValue(data, EventPersonalData::kKey)) {
                if (auto read = engine::ReadRecord<EventPersonalData>(*stored))
                    screen->eventPersonalData = std::move(read).value();
                else
                    engine::Log::Error("The stored {} does not read: {}", EventPersonalData::kKey,
                                       read.error());
            }
            screen->UpdateEventPersonalData();
        },
        [self](const platform::backend::BackendError&) {
            // The refresh does not depend on the stored record, so a failed read still leads to
            // it.
            if (Buff_Shop_EventsManager* screen = self.Get())
                screen->UpdateEventPersonalData();
        });
}

// onDone runs after an answer has come and while the screen still exists, even if
// ApplyPersonalData turned that answer down. It does not run when nobody is signed in, so a caller
// cannot take it as proof that the record changed.
void Buff_Shop_EventsManager::UpdateEventPersonalData(std::function<void()> onDone) {
    PlayfabManager* manager = PlayfabManager::Instance();
    const auto* backend = platform::backend::CurrentBackend();
    if (!manager || !backend || !backend->IsSignedIn()) {
        engine::Log::Message("No player is signed in: the event's stages are not asked for");
        return;
    }
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    manager->ExecuteCloudFunction(kUpdateEventPersonalData, std::nullopt,
                                  [self, onDone](const engine::Json& value) {
                                      Buff_Shop_EventsManager* screen = self.Get();
                                      if (!screen)
                                          return;
                                      screen->ApplyPersonalData(value, kUpdateEventPersonalData);
                                      if (onDone)
                                          onDone();
                                  });
}

// Two checks come before any change: the reply itself, then the record inside it. If either fails,
// the old record and the old rows stay. The function name is used for the log alone.
void Buff_Shop_EventsManager::ApplyPersonalData(const engine::Json& value, const char* function) {
    const auto reply = PlayfabManager::ReadResponse(value);
    if (!reply)
        return; // a refusal is in the pop-up
    auto record = engine::ReadRecord<EventPersonalData>(reply->result);
    if (!record) {
        engine::Log::Error("{} answered what is no event record: {}", function, record.error());
        return;
    }
    // The record is replaced first because BuildStageList reads the member, not the answer.
    eventPersonalData = std::move(record).value();
    engine::Write(entriesText, std::to_string(eventPersonalData->currentEntries));
    BuildStageList();
}

// The list is rebuilt whole rather than patched, so a row's locked state cannot lag behind the
// record.
void Buff_Shop_EventsManager::BuildStageList() {
    engine::DestroyChildren(stageParents);
    engine::Object* parent = stageParents.Get();
    if (!parent)
        return;
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    const std::int32_t stages = InMemoryDataBase::GetEventLevelSize();
    // Stages count from 1, while the record's vector counts from 0.
    for (std::int32_t n = 1; n <= stages; ++n) {
        engine::Object* made = engine::Engine::Current().resources().Instantiate(eventStageView, parent);
        EventStageView* row = made ? made->GetComponent<EventStageView>() : nullptr;
        if (!row)
            continue;
        const auto stage = InMemoryDataBase::GetEventStageInfo(n);
        const auto& known = eventPersonalData ? eventPersonalData->eventStages : std::vector<EventStage>{};
        // A stage beyond the end of the record counts as locked: with three known stages, n = 3
        // reads known[2], while n = 4 fails the size test before the index is used.
        const bool unlocked = static_cast<std::size_t>(n) <= known.size() && known[n - 1].unlocked;
        // A stage without info still gets its row, with an empty name. Both callbacks copy n, so
        // each row keeps its own stage number after the loop has moved on.
        row->Setup(
            stage ? stage->name : std::string(), LootPicture(n), kUnlockCost, unlocked,
            [self, n] {
                if (Buff_Shop_EventsManager* screen = self.Get())
                    screen->UnlockLevel(n);
            },
            [self, n] {
                if (Buff_Shop_EventsManager* screen = self.Get())
                    screen->PlayLevel(n);
            });
    }
}

std::vector<engine::Object*> Buff_Shop_EventsManager::StageRows() const {
    std::vector<engine::Object*> rows;
    if (engine::Object* parent = stageParents.Get())
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (!parent->child(i).IsDestroying())
                rows.push_back(&parent->child(i));
    return rows;
}

// Nothing changes on the screen ahead of the answer. The stage number travels as text, and the
// answer is read as a whole personal record, not as a single stage.
void Buff_Shop_EventsManager::UnlockLevel(std::int32_t stage) {
    SoundManager::PlayEffect("Click");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    manager->ExecuteCloudFunction(
        kUnlockEventStage, std::to_string(stage), [self](const engine::Json& value) {
            if (Buff_Shop_EventsManager* screen = self.Get()) {
                // The record is applied first; then the inventory is asked for, and the counts are
                // written when that second answer is in.
                screen->ApplyPersonalData(value, kUnlockEventStage);
                // The tickets the unlock took.
                if (PlayfabManager* refresh = PlayfabManager::Instance())
                    refresh->UpdatePlayerInventory([self](const platform::backend::GetUserInventoryResult&) {
                        // The handle is tested again because the screen may go between the two
                        // answers.
                        if (Buff_Shop_EventsManager* again = self.Get())
                            again->UpdateCounts();
                    });
            }
        });
}

void Buff_Shop_EventsManager::PlayLevel(std::int32_t stage) {
    SoundManager::PlayEffect("Click");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    protocol::GameServerRequest request;
    request.level = stage;
    request.gameMode = protocol::GameMode::Event;
    request.mineType = protocol::MineType::Gold;
    const engine::Toggle* hard = hardModeToggle.Get();
    // A missing toggle counts as switched off and gives the normal stage type.
    request.stageType = hard && hard->isOn() ? protocol::StageType::Hard : protocol::StageType::Normal;
    manager->StartGame(request, [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->DisplayLoadingBar(true);
    });
}

void Buff_Shop_EventsManager::UpdateCounts() {
    engine::Write(tickets, std::to_string(FirstListedCount(kTicket)));
    engine::Write(score, std::to_string(FirstListedCount(kCoin)));
}

void Buff_Shop_EventsManager::OpenEventPanel() {
    // Written before the panel shows, so the player does not see the counts of the last opening.
    UpdateCounts();
    engine::Show(eventPanel, true);
}

void Buff_Shop_EventsManager::OnShopClicked() {
    SoundManager::PlayEffect("Click");
    engine::Show(shopPanel, true);
}

// Plays the sound and no more: hiding the panel is a separate listener that CloseButton puts on
// the same button.
void Buff_Shop_EventsManager::OnBackClicked() {
    SoundManager::PlayEffect("Click");
}

// Runs at the start and again after a purchase, each time with the same parent and the same
// shopItems list.
void Buff_Shop_EventsManager::SetupShop() {
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    BuildShopRows(
        shopListParent, shopItemTemplate, shopItems, &FirstListedCount,
        [self](const ShopItemData& offer) {
            if (Buff_Shop_EventsManager* screen = self.Get())
                screen->OnBuyClicked(offer);
        },
        [self](const ShopItemData& offer) {
            if (Buff_Shop_EventsManager* screen = self.Get())
                screen->OnInfoClicked(offer);
        });
}

void Buff_Shop_EventsManager::OnBuyClicked(const ShopItemData& offer) {
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    // When the purchase calls back, the counts are rewritten through OpenEventPanel and the offers
    // are built again.
    BuyEventOffer(offer, [self] {
        if (Buff_Shop_EventsManager* screen = self.Get()) {
            screen->OpenEventPanel();
            screen->SetupShop();
        }
    });
}

void Buff_Shop_EventsManager::OnInfoClicked(const ShopItemData& offer) {
    const auto record = PlayerInventory::GetItemDataBase(offer.itemId);
    // An item without a record leaves the info panel as it was, shown or hidden.
    if (!record)
        return;
    engine::Write(itemName, record->weaponName);
    engine::Write(itemAttack, std::to_string(record->attack));
    engine::Write(itemHealth, std::to_string(record->health));
    engine::Write(itemDefense, std::to_string(record->defence));
    // The description is a localisation term and is translated here; the name is written just as
    // the record holds it.
    engine::Write(itemDescription,
                  engine::Engine::Current().localization().Translate(record->skillDescription));
    engine::Show(infoPanel, true);
}

} // namespace game
