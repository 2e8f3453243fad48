#pragma once

#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/SandboxTypes.h"

#include <string_view>
#include <vector>

namespace sandbox {

// The journal lines of the backend stand-in, through engine::Journal::Write:
//     {"kind":"backend.call","name":"LoginWithPlayFab","argument":{"Username":"ann","Password":"***"}}
//     {"kind":"backend.reply","name":"LoginWithPlayFab","result":{...,"SessionTicket":"***",...}}
//     {"kind":"backend.reply","name":"GetUserData","error":{"code":1074,"name":"NotAuthenticated",...}}
// A script or function stands under its own name, with "operation" naming the call form; its reply has
// "result" only when it returned one, "noResult":true when it did not, and "scriptError" when it failed.
// Callers put Secret() in place of passwords and credentials; the results' session tickets are masked
// here. Main thread only (the journal's rule).
class BackendJournal {
public:
    static engine::Json Secret();
    // value with every secret member ("playerSessionId", "SessionTicket", "password", ...) as "***",
    // also inside the JSON text of a record sent as a string.
    static engine::Json MaskSecrets(const engine::Json& value);

    static void WriteCall(std::string_view name, const engine::Json& argument,
                          std::string_view operation = {});
    static void WriteReply(std::string_view name, const engine::Json& fields);
    static void WriteError(std::string_view name, const platform::backend::BackendError& error);

    // The "result" (or script) members of a reply line.
    template <class T> static engine::Json ReplyFields(const T& result) {
        return engine::Json{{"result", ToJson(result)}};
    }
    static engine::Json ReplyFields(const platform::backend::ExecuteCloudScriptResult& result);
    static engine::Json ReplyFields(const platform::backend::ExecuteFunctionResult& result);

    static engine::Json ToJson(const Done&);
    static engine::Json ToJson(const platform::backend::LoginResult& result);
    static engine::Json ToJson(const platform::backend::RegisterResult& result);
    static engine::Json ToJson(const platform::backend::UserAccountInfo& info);
    static engine::Json ToJson(const platform::backend::UserData& data);
    static engine::Json ToJson(const platform::backend::TitleData& data);
    static engine::Json ToJson(const std::vector<platform::backend::StatisticValue>& statistics);
    static engine::Json ToJson(const std::vector<platform::backend::PlayerLeaderboardEntry>& rows);
    static engine::Json ToJson(engine::UtcTime time);
    static engine::Json ToJson(const platform::backend::GetUserInventoryResult& inventory);
    static engine::Json ToJson(const std::vector<platform::backend::ItemInstance>& instances);
    static engine::Json ToJson(const std::vector<platform::backend::CatalogItem>& items);
    static engine::Json ToJson(const platform::backend::GetStoreItemsResult& store);
    static engine::Json ToJson(const platform::backend::ConsumeItemResult& result);
    static engine::Json ToJson(const platform::backend::UnlockContainerItemResult& result);
    static engine::Json ToJson(const platform::backend::UpdateUserTitleDisplayNameResult& result);
    static engine::Json ToJson(const platform::backend::EntityKey& key);
    static engine::Json ToJson(const std::vector<platform::backend::CharacterResult>& characters);
    static engine::Json ToJson(const platform::backend::GetCharacterDataResult& result);
    static engine::Json ToJson(const std::vector<platform::backend::TitleNewsItem>& news);
    static engine::Json KeysJson(const std::vector<std::string>& keys);

    // ISO 8601 in UTC with milliseconds, "2026-01-15T12:00:00.000Z".
    static std::string TimeText(engine::UtcTime time);

private:
    static engine::Json ScriptFields(const std::optional<engine::Json>& result,
                                     const std::optional<platform::backend::ScriptError>& error);
};

} // namespace sandbox
