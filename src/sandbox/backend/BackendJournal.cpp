/*
 * Turns backend calls, replies and errors into journal lines. Call arguments and script results go
 * through a recursive masking step that replaces the values of secret members, even inside JSON
 * carried as text. Typed results are converted by one overload per type, and the login and
 * registration overloads put the secret mark in place of the ticket themselves. The line for a
 * reply is written exactly as it is handed over, so masking has to happen while its fields are
 * built.
 */
#include "sandbox/backend/BackendJournal.h"

#include "engine/Journal.h"
#include "sandbox/backend/CatalogRecords.h"

#include <fmt/format.h>

#include <chrono>

namespace sandbox {

using engine::Json;
using namespace platform::backend;

namespace {

// Members that hold a secret wherever they stand in a script's or function's value.
bool SecretMember(std::string_view key) {
    // Names are compared exactly, case included, which is why both spellings of a name are listed.
    // A new secret member has to be added here in each form it is sent in.
    static constexpr std::string_view kSecrets[] = {"playerSessionId", "PlayerSessionId", "SessionTicket",
                                                    "sessionTicket", "password", "Password",
                                                    // the wallet site's sign-in pass
                                                    "customWalletPass"};
    for (std::string_view secret : kSecrets)
        if (key == secret)
            return true;
    return false;
}

Json Masked(const Json& value, int depth = 0) {
    if (depth > 16)
        return value;
    if (value.is_object()) {
        Json masked = Json::object();
        // A secret member is replaced whole, whatever its type, without looking inside; the others
        // are copied with their own contents masked.
        for (auto it = value.begin(); it != value.end(); ++it)
            masked[it.key()] =
                SecretMember(it.key()) ? BackendJournal::Secret() : Masked(it.value(), depth + 1);
        return masked;
    }
    if (value.is_array()) {
        Json masked = Json::array();
        for (const Json& element : value)
            masked.push_back(Masked(element, depth + 1));
        return masked;
    }
    if (value.is_string()) {
        // The game sends records as JSON text inside a string: look inside, and keep the string form.
        const std::string& text = value.get_ref<const std::string&>();
        // Spares plain text a parse attempt, since only an object or array can have named members
        // inside.
        if (text.empty() || (text.front() != '{' && text.front() != '['))
            return value;
        auto parsed = engine::ParseJson(text);
        // Text that merely begins like JSON is kept as it stands.
        if (!parsed)
            return value;
        Json inner = Masked(*parsed, depth + 1);
        // The original string is returned when nothing was masked, so its spacing survives in the
        // journal. Otherwise the text is written anew: a string holding {"password":"x"} stays a
        // string, with the mark in place of x.
        return inner == *parsed ? value : Json(engine::DumpJson(inner));
    }
    return value;
}

} // namespace

// Takes the mark from the engine's journal, so secrets look the same whichever side wrote the
// line.
Json BackendJournal::Secret() {
    return Json(std::string(engine::Journal::kSecret));
}

// The argument is masked here, so callers hand it over as it is. An empty operation leaves the
// member out.
void BackendJournal::WriteCall(std::string_view name, const Json& argument, std::string_view operation) {
    Json fields = Json::object();
    fields["name"] = name;
    if (!operation.empty())
        fields["operation"] = operation;
    fields["argument"] = Masked(argument);
    engine::Journal::Write("backend.call", fields);
}

// Nothing is masked here: fields must come from ScriptFields, a ToJson overload or MaskSecrets. A
// member called "name" among them would replace the name set first.
void BackendJournal::WriteReply(std::string_view name, const Json& fields) {
    Json line = Json::object();
    line["name"] = name;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    engine::Journal::Write("backend.reply", line);
}

// The error is nested under "error", which keeps its own "name" from colliding with the name of
// the call in WriteReply.
void BackendJournal::WriteError(std::string_view name, const BackendError& error) {
    Json fields = {{"code", error.code}, {"name", error.name}, {"message", error.message}};
    if (!error.details.empty()) {
        Json details = Json::object();
        // Each field keeps its list of reasons, so a refused registration shows as {"Username":
        // [...], "Email": [...]}.
        for (const auto& [field, reasons] : error.details)
            details[field] = reasons;
        fields["details"] = std::move(details);
    }
    WriteReply(name, Json{{"error", std::move(fields)}});
}

// The entry point for callers outside, which keeps the depth counter of the recursion private.
Json BackendJournal::MaskSecrets(const Json& value) {
    return Masked(value);
}

Json BackendJournal::ScriptFields(const std::optional<Json>& result,
                                  const std::optional<ScriptError>& error) {
    Json fields = Json::object();
    // Tells a script that returned nothing from one that returned null: the first writes
    // "noResult": true, the second "result": null.
    if (result)
        fields["result"] = Masked(*result);
    else
        fields["noResult"] = true;
    // Independent of the result, so a line can show both what was returned and the error.
    if (error)
        fields["scriptError"] = {{"error", error->Error}, {"message", error->Message}};
    return fields;
}

// This overload and the next feed the same helper, so scripts and functions have one shape in the
// journal.
Json BackendJournal::ReplyFields(const ExecuteCloudScriptResult& result) {
    return ScriptFields(result.FunctionResult, result.Error);
}

Json BackendJournal::ReplyFields(const ExecuteFunctionResult& result) {
    return ScriptFields(result.FunctionResult, result.Error);
}

// A call that succeeds without data still yields an object, as WriteReply needs members to iterate
// over.
Json BackendJournal::ToJson(const Done&) {
    return Json::object();
}

Json BackendJournal::ToJson(const EntityKey& key) {
    return {{"Id", key.Id}, {"Type", key.Type}};
}

Json BackendJournal::ToJson(const LoginResult& result) {
    Json json = {{"PlayFabId", result.PlayFabId},
                 {"SessionTicket", Secret()},
                 {"EntityKey", ToJson(result.entityKey)},
                 {"NewlyCreated", result.NewlyCreated}};
    // Left out, not written as null, when the login did not bring the account along.
    if (result.AccountInfo)
        json["AccountInfo"] = ToJson(*result.AccountInfo);
    return json;
}

Json BackendJournal::ToJson(const RegisterResult& result) {
    return {{"PlayFabId", result.PlayFabId},
            {"SessionTicket", Secret()},
            {"Username", result.Username},
            {"EntityKey", ToJson(result.entityKey)}};
}

Json BackendJournal::ToJson(const UserAccountInfo& info) {
    return {{"PlayFabId", info.PlayFabId},
            {"Username", info.Username},
            {"Email", info.Email},
            {"GoogleLinked", info.googleLinked},
            {"TitleInfo",
             {{"DisplayName", info.TitleInfo.DisplayName}, {"Created", TimeText(info.TitleInfo.Created)}}}};
}

// The value stays a string even if it holds JSON text, so the journal shows it as stored.
Json BackendJournal::ToJson(const UserData& data) {
    Json json = Json::object();
    for (const auto& [key, record] : data)
        json[key] = {{"Value", record.Value},
                     {"Permission", record.Permission},
                     {"LastUpdated", TimeText(record.LastUpdated)}};
    return json;
}

Json BackendJournal::ToJson(const std::vector<platform::backend::CharacterResult>& characters) {
    // Starting from an explicit array makes an empty list read [] where a default Json would read
    // null; the other list overloads do the same.
    Json json = Json::array();
    for (const auto& character : characters)
        json.push_back({{"CharacterId", character.CharacterId},
                        {"CharacterName", character.CharacterName},
                        {"CharacterType", character.CharacterType}});
    return json;
}

Json BackendJournal::ToJson(const platform::backend::GetCharacterDataResult& result) {
    return {{"CharacterId", result.CharacterId}, {"Data", ToJson(result.Data)}};
}

Json BackendJournal::ToJson(const TitleData& data) {
    Json json = Json::object();
    for (const auto& [key, value] : data)
        json[key] = value;
    return json;
}

Json BackendJournal::ToJson(const std::vector<platform::backend::TitleNewsItem>& news) {
    Json json = Json::array();
    for (const auto& item : news)
        json.push_back({{"NewsId", item.NewsId},
                        {"Timestamp", TimeText(item.Timestamp)},
                        {"Title", item.Title},
                        {"Body", item.Body}});
    return json;
}

Json BackendJournal::ToJson(const std::vector<StatisticValue>& statistics) {
    Json json = Json::array();
    for (const StatisticValue& statistic : statistics)
        json.push_back({{"StatisticName", statistic.StatisticName},
                        {"Value", statistic.Value},
                        {"Version", statistic.Version}});
    return json;
}

Json BackendJournal::ToJson(const std::vector<platform::backend::PlayerLeaderboardEntry>& rows) {
    Json json = Json::array();
    for (const auto& row : rows)
        json.push_back({{"Position", row.Position},
                        {"DisplayName", row.DisplayName},
                        {"PlayFabId", row.PlayFabId},
                        {"StatValue", row.StatValue}});
    return json;
}

// Lets a bare time be journaled like other results, as a JSON string.
Json BackendJournal::ToJson(engine::UtcTime time) {
    return TimeText(time);
}

Json BackendJournal::ToJson(const std::vector<ItemInstance>& instances) {
    Json items = Json::array();
    for (const ItemInstance& item : instances) {
        Json json = {{"ItemId", item.ItemId},
                     {"ItemInstanceId", item.ItemInstanceId},
                     {"ItemClass", item.ItemClass},
                     {"CatalogVersion", item.CatalogVersion},
                     {"DisplayName", item.DisplayName}};
        // Optional members appear only when set, so an item without a use count can be told from
        // one with 0 uses left.
        if (item.RemainingUses)
            json["RemainingUses"] = *item.RemainingUses;
        if (item.PurchaseDate)
            json["PurchaseDate"] = TimeText(*item.PurchaseDate);
        if (item.Expiration)
            json["Expiration"] = TimeText(*item.Expiration);
        if (!item.CustomData.empty()) {
            Json custom = Json::object();
            for (const auto& [key, value] : item.CustomData)
                custom[key] = value;
            json["CustomData"] = std::move(custom);
        }
        if (!item.BundleContents.empty())
            json["BundleContents"] = item.BundleContents;
        items.push_back(std::move(json));
    }
    return items;
}

Json BackendJournal::ToJson(const GetUserInventoryResult& inventory) {
    // The items go through the list overload above, so an owned item looks the same here as in a
    // list of granted ones.
    Json items = ToJson(inventory.Inventory);
    Json balances = Json::object();
    for (const auto& [code, amount] : inventory.VirtualCurrency)
        balances[code] = amount;
    Json recharges = Json::object();
    for (const auto& [code, recharge] : inventory.VirtualCurrencyRechargeTimes)
        recharges[code] = {{"SecondsToRecharge", recharge.SecondsToRecharge},
                           {"RechargeTime", TimeText(recharge.RechargeTime)},
                           {"RechargeMax", recharge.RechargeMax}};
    return {{"Inventory", std::move(items)},
            {"VirtualCurrency", std::move(balances)},
            {"VirtualCurrencyRechargeTimes", std::move(recharges)}};
}

// Uses the catalogue's own writer, so the journal follows the record format without a second field
// list to maintain.
Json BackendJournal::ToJson(const std::vector<CatalogItem>& items) {
    Json json = Json::array();
    for (const CatalogItem& item : items)
        json.push_back(CatalogRecords::WriteCatalogItem(item));
    return json;
}

Json BackendJournal::ToJson(const GetStoreItemsResult& store) {
    Json offers = Json::array();
    for (const StoreItem& item : store.Store)
        offers.push_back(CatalogRecords::WriteStoreItem(item));
    return {
        {"CatalogVersion", store.CatalogVersion}, {"StoreId", store.StoreId}, {"Store", std::move(offers)}};
}

Json BackendJournal::ToJson(const ConsumeItemResult& result) {
    return {{"ItemInstanceId", result.ItemInstanceId}, {"RemainingUses", result.RemainingUses}};
}

Json BackendJournal::ToJson(const platform::backend::UnlockContainerItemResult& result) {
    Json currencies = Json::object();
    // Amounts are keyed by currency code, the same shape the inventory overload gives its
    // balances.
    for (const auto& [code, amount] : result.VirtualCurrency)
        currencies[code] = amount;
    return {{"GrantedItems", ToJson(result.GrantedItems)},
            {"UnlockedItemInstanceId", result.UnlockedItemInstanceId},
            {"VirtualCurrency", std::move(currencies)}};
}

Json BackendJournal::ToJson(const UpdateUserTitleDisplayNameResult& result) {
    return {{"DisplayName", result.DisplayName}};
}

Json BackendJournal::KeysJson(const std::vector<std::string>& keys) {
    return Json(keys);
}

std::string BackendJournal::TimeText(engine::UtcTime time) {
    using namespace std::chrono;
    // Rounds down, where a plain cast would round toward zero and push times before 1970 forward.
    // One millisecond before 1970 gives 1969-12-31T23:59:59.999Z.
    const auto milliseconds = floor<std::chrono::milliseconds>(time);
    const auto day = floor<days>(milliseconds);
    const year_month_day date{day};
    // What is left after the whole days, from zero to just under 24 hours. At 2.5 seconds past
    // midnight it prints as 00:00:02.500.
    const hh_mm_ss clock{milliseconds - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count(), clock.subseconds().count());
}

} // namespace sandbox
