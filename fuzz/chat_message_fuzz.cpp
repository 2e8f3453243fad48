// Feeds arbitrary bytes to the chat's readers of what other players send: the first byte splits the rest
// into a creation time and a content, both read as the receive handler reads them, with "OTHER" as the
// server's sender id. Besides never crashing or throwing, every message read must carry the sender's id,
// and a time that reads must write back to the same text.
#include "community/ChatController.h"
#include "engine/DateText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], input.size());
    const std::string_view time = input.substr(0, split);
    const std::string content(input.substr(split));
    if (auto read = engine::FromInvariantSecondsText(time)) {
        const std::string written = engine::ToInvariantSecondsText(*read);
        if (engine::FromInvariantSecondsText(written).value() != *read)
            std::abort();
    }
    if (auto messages = game::ChatController::ReadContent(content, "OTHER"))
        for (const game::ChatMessage& message : messages.value())
            if (message.profile.playerId.value_or("") != "OTHER")
                std::abort();
    return 0;
}
