/*
 * Decides whether a write of keys and values may be laid over what an owner already holds, and
 * gives the reason when it may not. CheckWrite first judges the call by itself (number of pairs,
 * texts, value sizes), then works out the total that would result, without touching the stored
 * data. ValidTexts applies the same UTF-8 test to a whole JSON value. Neither keeps state between
 * calls.
 */
#include "sandbox/backend/DataLimits.h"

#include "protocol/Utf8.h"
#include "sandbox/backend/ErrorTable.h"

#include <fmt/format.h>

#include <map>

namespace sandbox {

namespace {

constexpr const char* kInvalidParams = "Invalid input parameters";

platform::backend::BackendError InvalidData(std::string reason) {
    return Refusal(ErrorName::InvalidParams, kInvalidParams, {{"Data", {std::move(reason)}}});
}

std::size_t EntryBytes(const std::string& key, const std::string& value) {
    return key.size() + value.size();
}

} // namespace

std::optional<platform::backend::BackendError>
DataLimits::CheckWrite(const platform::backend::UserData& stored, const Write& data, bool emptyRemoves) {
    if (data.size() > kMaxKeysPerCall)
        return InvalidData(fmt::format("At most {} keys may be written in one call; {} were sent.",
                                       kMaxKeysPerCall, data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto& [key, value] = data[i];
        if (key.empty())
            return InvalidData("A key must not be empty.");
        // The text itself is not echoed: it is what cannot be shown.
        if (!protocol::IsValidUtf8(key))
            return InvalidData(fmt::format("Key {} of the call is not valid UTF-8.", i + 1));
        // The key has passed its own check by now, so this message and the next may quote it.
        if (!protocol::IsValidUtf8(value))
            return InvalidData(fmt::format("The value of \"{}\" is not valid UTF-8.", key));
        if (value.size() > kMaxValueBytes)
            return Refusal(ErrorName::DataLengthExceeded,
                           fmt::format("The value of \"{}\" holds {} bytes; a value may hold at most {}.",
                                       key, value.size(), kMaxValueBytes));
    }

    std::map<std::string, std::size_t, std::less<>> sizes;
    std::size_t before = 0;
    for (const auto& [key, record] : stored) {
        sizes[key] = EntryBytes(key, record.Value);
        before += EntryBytes(key, record.Value);
    }
    // Replays the pairs in order on the sizes, so a key sent twice counts once, with its last
    // value. An empty value for a stored "ab" = "xyz" (5 bytes) leaves 0 bytes when emptyRemoves
    // is set and 2 otherwise.
    for (const auto& [key, value] : data) {
        if (value.empty() && emptyRemoves)
            sizes.erase(key);
        else
            sizes[key] = EntryBytes(key, value);
    }
    std::size_t after = 0;
    for (const auto& [key, size] : sizes)
        after += size;
    // Only growth past the cap is refused: with 600000 bytes stored, a write ending at 590000
    // passes although the cap is 524288, and one ending at 600001 does not.
    if (after > kMaxBytesPerOwner && after > before)
        return Refusal(ErrorName::DataLengthExceeded,
                       fmt::format("The data would hold {} bytes of keys and values; it may hold at most {}.",
                                   after, kMaxBytesPerOwner));
    return std::nullopt;
}

// Recurses into members and elements and stops at the first bad text; numbers, booleans and null
// hold no text and pass.
bool DataLimits::ValidTexts(const engine::Json& value) {
    if (value.is_string())
        return protocol::IsValidUtf8(value.get_ref<const std::string&>());
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!protocol::IsValidUtf8(it.key()) || !ValidTexts(it.value()))
                return false;
        return true;
    }
    if (value.is_array()) {
        for (const engine::Json& element : value)
            if (!ValidTexts(element))
                return false;
    }
    return true;
}

} // namespace sandbox
