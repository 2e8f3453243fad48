#pragma once

#include "engine/Event.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/CurrencyKeys.h"
#include "protocol/PlayerRecords.h"
#include "protocol/ProfileData.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

// The signed-in player's own data for the length of a run: the public profile, experience, currency
// balances with the food and pick-axe regeneration, the VIP and booster records, the wallet address,
// the moderator flags and the boss attempts. A static store: every area reads it; the login, the
// refresh and a few screens write it. The profile operations save the record to player data "Profile".
class Profile {
public:
    using CurrencyMap = std::map<std::string, std::int32_t>;

    static constexpr const char* kProfileKey = "Profile";

    static void Setup(const protocol::ProfileData& profileData, bool save);
    static void ChangePlayerName(const std::string& name);
    static void UpdateGuildName(const std::string& guildName);
    static void UpdateImage(const std::string& image, const std::string& frame);
    static void UpdateEmotes(const std::vector<std::string>& emotes);
    static protocol::ProfileData GetProfileData();

    static void SetPlayerExperience(std::int32_t experience);
    static std::int32_t GetExp();

    static std::int32_t GetGold();
    static std::int32_t GetGem();
    static std::int32_t GetMagicRune();
    static std::int32_t GetFood();
    static std::int32_t GetBossKey();
    static std::int32_t GetMineAxe();
    static std::int32_t GetTransferPotions();
    // 0 for a code the backend did not report, and before the first inventory read.
    static std::int32_t GetVirtualCurrenyAmount(protocol::CurrencyKeys key);
    // The balance map itself: a later currency read replaces it, so a holder keeps the old balances.
    static std::shared_ptr<const CurrencyMap> GetVirtualCurreny();
    static void UpdateProfileCurreny(const platform::backend::GetUserInventoryResult& inventory);
    static std::optional<platform::backend::VirtualCurrencyRechargeTime> GetFoodRechargeTime();
    static std::optional<platform::backend::VirtualCurrencyRechargeTime> GetMineRechargeTime();

    static void SetCurrentVipLevel(const protocol::VIP& vip);
    static protocol::VIP GetCurrentVip();
    static void SetCurrentBooster(const protocol::Booster& booster);
    static protocol::Booster GetCurrentBooster();

    static const std::optional<std::string>& WalletAddress();
    static void SetWalletAddress(std::optional<std::string> address);

    static void SetAsMod(bool value);
    static bool GetIsMod();
    static void SetAsSuperMod(bool value);
    static bool GetIsSuperMod();
    static void SetAsLeadMod(bool value);
    static bool GetIsLeadMod();
    static void SetAsGuardMod(bool value);
    static bool GetIsGuardMod();
    static void SetBossAttempts(std::int32_t attempts);
    static std::int32_t GetBossAttempts();

    // An owned profile picture with that id, else a wallet image with it; none when neither has it.
    static std::optional<protocol::Icon> GetIcon(const std::string& iconId);
    // The owned profile frame whose item id is frameId.
    static std::optional<platform::backend::ItemInstance> GetFrame(const std::string& frameId);

    static engine::EventToken SubscribeToCurrenyUpdate(std::function<void()> listener);
    static void UnsubscribeFromCurrenyUpdate(engine::EventToken token);
    static engine::EventToken SubscribeToLevelUpdate(std::function<void()> listener);
    static void UnsubscribeFromLevelUpdate(engine::EventToken token);

private:
    static void Save(const protocol::ProfileData& record);
};

} // namespace game
