// The content a sandbox starts with: the title data, and the seeded accounts with their data, items and
// extra balances.
#include "sandbox/backend/SandboxBackend.h"

#include "engine/Log.h"
#include "sandbox/backend/AccountRules.h"
#include "sandbox/backend/PasswordHash.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackendRun.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace sandbox {

namespace {

// Title data and seeded player data are texts; structured content is kept as its JSON text.
std::string ContentText(const engine::Json& value) {
    // A text is stored without quotes, so the number 5 and the text "5" both end up as the same
    // stored value.
    return value.is_string() ? value.get<std::string>() : engine::DumpJson(value);
}

// A missing member and one that is not a text both give an empty string, so callers need only one
// test for "not given".
std::string SeedText(const engine::Json& seed, const char* member) {
    const auto found = seed.find(member);
    return found != seed.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Gives a value only for whole numbers that fit: 3000000000 is above 2147483647 and gives nullopt,
// as do 1.5 and the text "7".
std::optional<std::int32_t> Int32Of(const engine::Json& value) {
    using Limits = std::numeric_limits<std::int32_t>;
    // Unsigned numbers are compared in their own type first, since one above the signed 64-bit
    // range would turn negative if read as int64_t.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(Limits::max())
                   ? std::optional<std::int32_t>(value.get<std::int32_t>())
                   : std::nullopt;
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= Limits::min() && number <= Limits::max())
            return static_cast<std::int32_t>(number);
    }
    return std::nullopt;
}

} // namespace

// Applies title data, news and accounts in turn. A missing or malformed section is passed over and
// the others still apply; without "titleData" the store keeps the title data it already has.
void SandboxBackend::ApplyContent() {
    const auto titleData = content_.find("titleData");
    if (titleData != content_.end()) {
        if (titleData->is_object()) {
            TitleData data;
            for (auto it = titleData->begin(); it != titleData->end(); ++it)
                data.emplace_back(it.key(), ContentText(it.value()));
            // ReplaceTitleData opens a transaction of its own inside the one Run holds.
            Run<Done>("the title data of the content", [&] {
                store_->ReplaceTitleData(data);
                return Reply<Done>(Done{});
            });
        } else {
            engine::Log::Warning("Sandbox content: \"titleData\" is not an object of key and text; ignored");
        }
    }
    ApplyNews();
    const auto accounts = content_.find("accounts");
    if (accounts != content_.end()) {
        if (accounts->is_array()) {
            // SeedAccount uses a separate Run per account, so one that fails is rolled back alone
            // and the next is still tried.
            for (const engine::Json& seed : *accounts)
                SeedAccount(seed);
        } else {
            engine::Log::Warning("Sandbox content: \"accounts\" is not an array of accounts; ignored");
        }
    }
}

// The items of the seed's "inventory" ([{"itemId", "catalog"}, ...]) granted in order, and the amounts
// of its "currencies" ({code: amount}) added to the opening balances. What the economy refuses is logged
// and left out; the rest of the account is kept.
constexpr std::int32_t kMaxSeedCount = 1000;

// Works inside SeedAccount's transaction. Refusals are only logged, but an exception would pass
// through to Run and undo the whole account.
void SandboxBackend::SeedInventory(const engine::Json& seed, PlayerInventoryStore inventory,
                                   const std::string& username) {
    if (const auto items = seed.find("inventory"); items != seed.end()) {
        // A value that is not an array is walked as an empty one; the warning for it follows after
        // the loop.
        for (const engine::Json& item : items->is_array() ? *items : engine::Json::array()) {
            const std::string itemId = item.is_object() ? SeedText(item, "itemId") : std::string();
            const std::string catalog = item.is_object() ? SeedText(item, "catalog") : std::string();
            // "count" grants the item that many times (a stackable consumable gathers the uses).
            const auto count = item.is_object() && item.contains("count") ? Int32Of(item["count"]) : 1;
            // A missing count means 1. A count of 5000 is cut to 1000, while a negative one, or
            // one that is no 32-bit whole number, grants nothing.
            for (std::int32_t i = 0; i < std::clamp(count.value_or(0), 0, kMaxSeedCount); ++i)
                if (auto granted = inventory.GrantItem(catalog, itemId); !granted) {
                    engine::Log::Warning(
                        "Sandbox content: the account \"{}\" cannot be given \"{}\" of \"{}\" ({}); "
                        "left out",
                        username, itemId, catalog, granted.error().message);
                    // The first refusal ends the repeats, so a large count logs one warning
                    // instead of hundreds. Grants made before it stay.
                    break;
                }
        }
        if (!items->is_array())
            engine::Log::Warning("Sandbox content: the inventory of \"{}\" is not an array; ignored",
                                 username);
    }
    if (const auto currencies = seed.find("currencies"); currencies != seed.end() && currencies->is_object())
        for (auto it = currencies->begin(); it != currencies->end(); ++it) {
            const auto amount = Int32Of(it.value());
            // An amount that is no 32-bit whole number takes the same path as one the inventory
            // refuses; the other currencies are still added.
            if (!amount || !inventory.AddCurrency(it.key(), *amount))
                engine::Log::Warning("Sandbox content: the account \"{}\" cannot be given {} {}; left out",
                                     username, engine::DumpJson(it.value()), it.key());
        }
}

// Checks the form of the seed first and opens a transaction only for a seed that passes. Inside
// it, the account, its data, statistics and items are written together or not at all.
void SandboxBackend::SeedAccount(const engine::Json& seed) {
    if (!seed.is_object()) {
        engine::Log::Warning("Sandbox content: an entry of \"accounts\" is not an object; skipped");
        return;
    }
    const std::string username = SeedText(seed, "username");
    // The password as text, hashed here at the sandbox's cost, or as a ready hash kept as it is: a
    // ready hash costs a start nothing, and the content then holds no password in the clear.
    const std::string password = SeedText(seed, "password");
    const std::string readyHash = SeedText(seed, "passwordHash");
    // Exactly one form is accepted: a seed with both "password" and "passwordHash" is skipped, as
    // is one with neither, provided the rules refuse an empty password.
    const bool validPassword = readyHash.empty() ? AccountRules::ValidPassword(password)
                                                 : password.empty() && PasswordHash::IsHash(readyHash);
    const std::string email = SeedText(seed, "email");
    // The address is optional; only one that is given has to look plausible.
    const bool validEmail = email.empty() || AccountRules::PlausibleEmail(email);
    if (!AccountRules::ValidUsername(username) || !validPassword || !validEmail) {
        engine::Log::Warning(
            "Sandbox content: the account \"{}\" breaks the rules of user name, password or email; "
            "skipped",
            username);
        return;
    }
    Run<Done>("seeding an account", [&]() -> Reply<Done> {
        if (store_->FindAccountByUsername(username))
            return Done{}; // seeded by an earlier start, and perhaps played since: left as it is
        // Comes after the user name check, or an account seeded by an earlier start would be
        // reported as having its own address taken.
        if (!email.empty() && store_->FindAccountByEmail(email)) {
            engine::Log::Warning("Sandbox content: the address of the account \"{}\" is taken; skipped",
                                 username);
            return Done{};
        }
        // Hashing waits until the name and address are known to be free, so later starts do not
        // pay its cost for accounts that already exist.
        const auto hash = readyHash.empty() ? PasswordHash::Hash(password, hashCost_) : readyHash;
        if (!hash)
            return Refusal(ErrorName::InternalServerError, "cannot hash a password");
        const std::string playFabId = SeedText(seed, "playFabId");
        // An empty id is fine here, as CreateAccount then draws a random one.
        if (!playFabId.empty() && store_->FindAccount(playFabId)) {
            engine::Log::Warning("Sandbox content: the player id of the account \"{}\" is taken; skipped",
                                 username);
            return Done{};
        }
        const engine::UtcTime now = Now();
        // The account row has to come first, because the data, statistics and item tables refer to
        // it.
        const Account account = store_->CreateAccount(now, playFabId);
        store_->SetCredentials(account.playFabId, username, email, *hash);
        store_->SetDisplayName(account.playFabId, SeedText(seed, "displayName"));

        const auto seedData = [&](const char* member, DataKind kind) {
            const auto data = seed.find(member);
            if (data == seed.end() || !data->is_object())
                return;
            for (auto it = data->begin(); it != data->end(); ++it) {
                // A value may be a text, structured JSON, or {"Value": ..., "Permission": "Public"}.
                const engine::Json& entry = it.value();
                // An object with a "Value" member is read as the wrapped form, so structured
                // content must not have a member of that name at its top level. Permission is
                // "Public" only on an exact match; anything else becomes "Private".
                const bool withPermission = entry.is_object() && entry.contains("Value");
                const std::string value = ContentText(withPermission ? entry["Value"] : entry);
                const std::string permission =
                    withPermission && SeedText(entry, "Permission") == "Public" ? "Public" : "Private";
                store_->SetData(account.playFabId, kind, it.key(), value, permission, now);
            }
        };
        seedData("userData", DataKind::User);
        seedData("readOnlyData", DataKind::ReadOnly);
        seedData("internalData", DataKind::Internal);

        // Has to follow the user data: SetStatistic also writes some statistics into a stored
        // "Profile", which must exist by then. With a "level" of 7, the seeded profile's "level"
        // becomes 7 too. Values that do not fit 32 bits are left out.
        if (const auto statistics = seed.find("statistics");
            statistics != seed.end() && statistics->is_object())
            for (auto it = statistics->begin(); it != statistics->end(); ++it)
                if (const auto value = Int32Of(it.value()))
                    store_->SetStatistic(account.playFabId, it.key(), *value);
        // The inventory gets the same time as the account and its data.
        SeedInventory(seed, PlayerInventoryStore(*store_, economy_, account.playFabId, now), username);
        return Done{};
    });
}

} // namespace sandbox
