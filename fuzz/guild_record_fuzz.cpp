// Feeds arbitrary bytes to the guild panel's readers of what the backend and the document database
// send: the first byte picks the reader, the rest is a "GetGuildMembers" reply or the fields of a
// "Guilds" document. Besides never crashing or throwing, a reply that reads must have its parallel
// lists of one length each, and a document that reads must keep its id as the guild's name.
#include "community/GuildData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto json = engine::ParseJson(input);
    if (!json)
        return 0;
    if (data[0] % 2 == 0) {
        if (auto read = game::GuildData::Read(*json)) {
            const game::GuildData& record = *read.value();
            if (record.guildMembers.size() != record.guildMembersRoles.size() ||
                record.guildMembers.size() != record.guildMembersProfiles.size() ||
                record.guildApplications.size() != record.guildApplicationsProfiles.size() ||
                record.guildInvitations.size() != record.guildInvitationsNames.size())
                std::abort();
        }
    } else if (json->is_object()) {
        const platform::docdb::DocumentSnapshot document{"Ironhold", *json};
        if (auto read = game::ReadGuildDocument(document, engine::UtcTime{}))
            if (read.value().guildName != "Ironhold" || read.value().lastUpdate.empty())
                std::abort();
    }
    return 0;
}
