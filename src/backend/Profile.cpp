/*
 * Holds the player's records in one static State and serves them through static methods. Profile
 * edits change the State first and then write the whole record to the backend, whose outcome
 * reaches only the log. An inventory answer replaces the balances and recharge times together and
 * raises the currency event, while Setup replaces the profile and raises the profile event. The
 * other setters only store their value, without a save or an event, so a screen has to read again
 * to see the change.
 */
#include "backend/Profile.h"

#include "core/GameManager.h"
#include "engine/Log.h"
#include "engine/Statics.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"

namespace game {

using platform::backend::GetUserInventoryResult;
using platform::backend::VirtualCurrencyRechargeTime;

namespace {

constexpr std::size_t kEmoteSlots = 3;

struct State {
    protocol::ProfileData profileData;
    protocol::VIP currentVip;
    protocol::Booster currentBooster;
    std::optional<std::string> walletAddress;
    // Starts as an empty map and not as null, so Balance can dereference it before the first
    // inventory read.
    std::shared_ptr<const Profile::CurrencyMap> playerCurrency = std::make_shared<Profile::CurrencyMap>();
    std::optional<VirtualCurrencyRechargeTime> rechargeFoodDetails;
    std::optional<VirtualCurrencyRechargeTime> rechargeMineDetails;
    engine::Event<> OnCurrencyUpdateEvent;
    engine::Event<> OnProfileUpdateEvent;
    // The four flags are independent: setting one leaves the others as they are.
    bool isMod = false;
    bool isSuperMod = false;
    bool isLeadMod = false;
    bool isGuardMod = false;
    std::int32_t bossAttempts = 0;
    std::int32_t experience = 0;
};

engine::Static<State> state;

// Looks the balance up by the key's code text. It uses find because the map is const and may be
// shared with holders, so a lookup must not add an entry for an unknown code.
std::int32_t Balance(protocol::CurrencyKeys key) {
    const auto& balances = *state->playerCurrency;
    auto found = balances.find(std::string(protocol::CurrencyCode(key)));
    return found == balances.end() ? 0 : found->second;
}

} // namespace

void Profile::Setup(const protocol::ProfileData& profileData, bool save) {
    State& s = *state;
    s.profileData = profileData;
    // Three emote slots. A record with fewer keeps the emotes it has and gets empty slots after them,
    // so that the next save of any field does not write the player's emotes away.
    auto& emotes = s.profileData.emotes;
    // A missing list becomes an empty one first, so the loop has something to fill. No list gives
    // three empty slots, a list of "wave" gives "wave" and two empty slots, and a list of four
    // stays at four because nothing is cut.
    if (!emotes)
        emotes.emplace();
    while (emotes->size() < kEmoteSlots)
        emotes->push_back(std::string());
    // Raised after the padding, so a listener that reads the profile finds the new record with its
    // slots in place.
    s.OnProfileUpdateEvent.Raise();
    if (save)
        Save(profileData); // the record as it was given, not as padded
}

// The save sends the whole record, so the other fields go out as the State holds them at that
// moment. No profile event is raised.
void Profile::ChangePlayerName(const std::string& name) {
    state->profileData.playerName = name;
    Save(state->profileData);
}

void Profile::UpdateGuildName(const std::string& guildName) {
    state->profileData.guildName = guildName;
    Save(state->profileData);
}

// Both fields are set before the one save, so picture and frame go out in the same write.
void Profile::UpdateImage(const std::string& image, const std::string& frame) {
    state->profileData.image = image;
    state->profileData.frame = frame;
    Save(state->profileData);
}

// The list replaces the stored one as given. The padding belongs to Setup alone, so a list of two
// stays at two until a Setup runs.
void Profile::UpdateEmotes(const std::vector<std::string>& emotes) {
    std::vector<protocol::Text> slots(emotes.begin(), emotes.end());
    state->profileData.emotes = std::move(slots);
    Save(state->profileData);
}

// Returns a copy: changing it leaves the stored profile alone until it is handed to Setup.
protocol::ProfileData Profile::GetProfileData() {
    return state->profileData;
}

// Sends the record as one text under one key, so a save replaces the stored profile as a whole and
// not field by field.
void Profile::Save(const protocol::ProfileData& record) {
    const std::string text = engine::WriteRecord(record);
    auto* backend = platform::backend::CurrentBackend();
    // Without a backend nothing is sent, yet the State keeps the change, and a later save made
    // from the State carries it along.
    if (!backend) {
        engine::Log::Error("Data save failed due to connection errors");
        return;
    }
    // Neither handler touches the State, so a refused write is not rolled back locally.
    backend->UpdateUserData(
        {{kProfileKey, text}}, [] { engine::Log::Error("Succesful saved Data"); },
        [](const platform::backend::BackendError&) {
            engine::Log::Error("Data save failed due to connection errors");
        });
}

void Profile::SetPlayerExperience(std::int32_t experience) {
    state->experience = experience;
}
std::int32_t Profile::GetExp() {
    return state->experience;
}

// This getter and the ones after it fix a currency key and read through Balance, so they show the
// last inventory answer and not a live value.
std::int32_t Profile::GetGold() {
    return Balance(protocol::CurrencyKeys::GD);
}
std::int32_t Profile::GetGem() {
    return Balance(protocol::CurrencyKeys::GM);
}
std::int32_t Profile::GetMagicRune() {
    return Balance(protocol::CurrencyKeys::RN);
}
std::int32_t Profile::GetFood() {
    return Balance(protocol::CurrencyKeys::FD);
}
std::int32_t Profile::GetBossKey() {
    return Balance(protocol::CurrencyKeys::PK);
}
std::int32_t Profile::GetMineAxe() {
    return Balance(protocol::CurrencyKeys::MN);
}
std::int32_t Profile::GetTransferPotions() {
    return Balance(protocol::CurrencyKeys::TP);
}
std::int32_t Profile::GetVirtualCurrenyAmount(protocol::CurrencyKeys key) {
    return Balance(key);
}

std::shared_ptr<const Profile::CurrencyMap> Profile::GetVirtualCurreny() {
    return state->playerCurrency;
}

void Profile::UpdateProfileCurreny(const GetUserInventoryResult& inventory) {
    State& s = *state;
    // The map is built anew from the answer, so a currency that the answer leaves out drops to 0
    // and does not keep its old balance.
    s.playerCurrency = std::make_shared<CurrencyMap>(inventory.VirtualCurrency);
    // Gives none for a currency without a recharge time in this answer, which clears the time of
    // an earlier one.
    auto recharge = [&](const char* code) -> std::optional<VirtualCurrencyRechargeTime> {
        auto found = inventory.VirtualCurrencyRechargeTimes.find(code);
        if (found == inventory.VirtualCurrencyRechargeTimes.end())
            return std::nullopt;
        return found->second;
    };
    s.rechargeFoodDetails = recharge("FD");
    s.rechargeMineDetails = recharge("MN");
    // Raised last, so a listener sees balances and recharge times from the same answer.
    s.OnCurrencyUpdateEvent.Raise();
}

std::optional<VirtualCurrencyRechargeTime> Profile::GetFoodRechargeTime() {
    return state->rechargeFoodDetails;
}
std::optional<VirtualCurrencyRechargeTime> Profile::GetMineRechargeTime() {
    return state->rechargeMineDetails;
}

void Profile::SetCurrentVipLevel(const protocol::VIP& vip) {
    state->currentVip = vip;
}
protocol::VIP Profile::GetCurrentVip() {
    return state->currentVip;
}
void Profile::SetCurrentBooster(const protocol::Booster& booster) {
    state->currentBooster = booster;
}
protocol::Booster Profile::GetCurrentBooster() {
    return state->currentBooster;
}

// Returns a reference into the State, so it shows later changes as well; a caller that needs the
// present value must copy it.
const std::optional<std::string>& Profile::WalletAddress() {
    return state->walletAddress;
}
// Passing none clears the address.
void Profile::SetWalletAddress(std::optional<std::string> address) {
    state->walletAddress = std::move(address);
}

void Profile::SetAsMod(bool value) {
    state->isMod = value;
}
bool Profile::GetIsMod() {
    return state->isMod;
}
void Profile::SetAsSuperMod(bool value) {
    state->isSuperMod = value;
}
bool Profile::GetIsSuperMod() {
    return state->isSuperMod;
}
void Profile::SetAsLeadMod(bool value) {
    state->isLeadMod = value;
}
bool Profile::GetIsLeadMod() {
    return state->isLeadMod;
}
void Profile::SetAsGuardMod(bool value) {
    state->isGuardMod = value;
}
bool Profile::GetIsGuardMod() {
    return state->isGuardMod;
}
void Profile::SetBossAttempts(std::int32_t attempts) {
    state->bossAttempts = attempts;
}
std::int32_t Profile::GetBossAttempts() {
    return state->bossAttempts;
}

// The owned pictures are searched first, so they win when both lists hold the id. Without a
// GameManager only they are searched. The icon is returned as a copy and does not depend on the
// lists afterwards.
std::optional<protocol::Icon> Profile::GetIcon(const std::string& iconId) {
    for (const protocol::Icon& icon : PlayerInventory::PlayerProfilePictures())
        if (icon.iconImage == iconId)
            return icon;
    if (GameManager* manager = GameManager::Instance())
        for (const protocol::Icon& icon : manager->GetWalletImages())
            if (icon.iconImage == iconId)
                return icon;
    return std::nullopt;
}

std::optional<platform::backend::ItemInstance> Profile::GetFrame(const std::string& frameId) {
    for (const auto& frame : PlayerInventory::PlayerProfileFrames())
        if (frame.ItemId == frameId)
            return frame;
    return std::nullopt;
}

// The token is what the unsubscribe call needs, so the subscriber must keep it and give it back
// before the objects its listener uses go away.
engine::EventToken Profile::SubscribeToCurrenyUpdate(std::function<void()> listener) {
    return state->OnCurrencyUpdateEvent.Add(std::move(listener));
}
void Profile::UnsubscribeFromCurrenyUpdate(engine::EventToken token) {
    state->OnCurrencyUpdateEvent.Remove(token);
}
// Listens to the profile event, which Setup raises. Storing experience or changing the name does
// not call the listener.
engine::EventToken Profile::SubscribeToLevelUpdate(std::function<void()> listener) {
    return state->OnProfileUpdateEvent.Add(std::move(listener));
}
void Profile::UnsubscribeFromLevelUpdate(engine::EventToken token) {
    state->OnProfileUpdateEvent.Remove(token);
}

} // namespace game
