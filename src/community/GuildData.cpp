/*
 * Turns guild answers into checked records: one path reads a membership reply with its parallel
 * lists, another reads a single stored guild document. Both fill a local result and hand it over
 * only after the required parts have read, so a caller gets a whole record or an error text. Live
 * quests are a separate step: Read leaves missions empty, and MergeQuests fills it from the quests
 * text the record holds at that moment, so it has to run after Read.
 */
#include "community/GuildData.h"

#include "engine/DateText.h"
#include "engine/Log.h"

#include <algorithm>

namespace game {

using engine::Json;

namespace {

std::optional<std::string> TextOf(const Json& value) {
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

} // namespace

engine::Result<std::shared_ptr<GuildData>> GuildData::Read(const Json& reply) {
    auto data = std::make_shared<GuildData>();
    // This error stands when the reply is neither text nor an object, such as null or an array;
    // either branch below overwrites it.
    engine::Result<protocol::GuildMembersReply> record = engine::Error{"the reply is no guild record"};
    if (reply.is_string())
        record = engine::ReadRecord<protocol::GuildMembersReply>(reply.get<std::string>());
    else if (reply.is_object())
        record = engine::ReadRecord<protocol::GuildMembersReply>(reply);
    if (!record)
        return engine::Error{record.error()};
    // Only the base part is assigned, because GuildData itself can't be copied; missions is
    // untouched and still empty here.
    static_cast<protocol::GuildMembersReply&>(*data) = std::move(record).value();
    const GuildData& read = *data;
    const std::size_t members = read.guildMembers.size();
    // With 3 members, 3 roles and 2 profiles the reply is refused and the error ends in "(3, 3,
    // 2)"; three empty lists agree and pass.
    if (read.guildMembersRoles.size() != members || read.guildMembersProfiles.size() != members)
        return engine::Error{"the members, their roles and their profiles differ in number (" +
                             std::to_string(members) + ", " + std::to_string(read.guildMembersRoles.size()) +
                             ", " + std::to_string(read.guildMembersProfiles.size()) + ")"};
    if (read.guildApplications.size() != read.guildApplicationsProfiles.size())
        return engine::Error{"the applications and their profiles differ in number"};
    if (read.guildInvitations.size() != read.guildInvitationsNames.size())
        return engine::Error{"the invitations and their guilds' names differ in number"};
    return data;
}

void GuildData::MergeQuests() {
    const std::string& text = guildProperties.questsBody;
    if (text.empty()) {
        engine::Log::Warning("The guild {} has no quests text; no quests merged", guildProperties.guildName);
        return;
    }
    auto parsed = engine::ParseJson(text);
    // Points into parsed, which must therefore outlive the loop below. It stays null for bad JSON,
    // for a root that is no object and for a "Missions" that is missing or no object, so one check
    // covers them all.
    const Json* quests = nullptr;
    if (parsed && parsed->is_object())
        if (auto found = parsed->find("Missions"); found != parsed->end() && found->is_object())
            quests = &*found;
    if (!quests) {
        engine::Log::Error("The quests of the guild {} do not read as {{\"Missions\": {{...}}}}; none merged",
                           guildProperties.guildName);
        return;
    }
    for (const auto& [key, node] : quests->items()) {
        auto record = MissionRecord::Read(node);
        // An unreadable quest costs only itself; the ones before and after it are still merged.
        if (!record) {
            engine::Log::Error("A quest of the guild {} does not read ({}); skipped",
                               guildProperties.guildName, record.error());
            continue;
        }
        // The search also covers missions appended earlier in this loop. A match is updated
        // through its pointer, so the live mission object stays the same one.
        auto known = std::find_if(missions.begin(), missions.end(),
                                  [&](const auto& mission) { return mission->name == record.value().name; });
        if (known != missions.end())
            (*known)->UpdateMission(record.value());
        else
            missions.push_back(Mission::Create(std::move(record).value()));
    }
}

engine::Result<GuildProperties> ReadGuildDocument(const platform::docdb::DocumentSnapshot& document,
                                                  engine::UtcTime now) {
    GuildProperties properties;
    // The name comes from the document's id, not from a field, so it can't be reported as absent.
    properties.guildName = document.id;
    const Json* lastUpdate = document.Field("lastUpdate");
    const auto lastUpdateText = lastUpdate ? TextOf(*lastUpdate) : std::nullopt;
    // A "lastUpdate" of another kind than text also falls back to now; a text that is present is
    // kept as it is, without a check that it reads as a date.
    properties.lastUpdate =
        lastUpdateText && !lastUpdateText->empty() ? *lastUpdateText : engine::ToInvariantText(now);
    properties.bossDamage = document.GetInt("bossDamage").value_or(0);
    struct IntField {
        const char* name;
        std::int32_t GuildProperties::*field;
    };
    // Pairs each required number with the member it fills. The order decides which error is
    // reported when several are wrong: with "level" and "exp" both absent, "level" is named.
    for (const IntField& field :
         {IntField{"currentNumber", &GuildProperties::currentNumber},
          IntField{"maxNumber", &GuildProperties::maxNumber}, IntField{"level", &GuildProperties::level},
          IntField{"exp", &GuildProperties::exp}, IntField{"nextLevelExp", &GuildProperties::nextLevelExp},
          IntField{"trophies", &GuildProperties::trophies}}) {
        const auto value = document.GetInt(field.name);
        if (!value)
            return engine::Error{std::string("\"") + field.name + "\" is absent or no whole number"};
        properties.*field.field = *value;
    }
    for (const char* name : {"members", "guildContributions"}) {
        const Json* list = document.Field(name);
        if (!list || !list->is_array())
            return engine::Error{std::string("\"") + name + "\" is absent or no list"};
        // The string_view makes this a comparison of characters; comparing the bare pointers would
        // compare addresses.
        auto& target =
            std::string_view(name) == "members" ? properties.members : properties.guildContributions;
        // An empty list is accepted, but a single entry that is no text fails the whole document.
        for (const Json& entry : *list) {
            const auto text = TextOf(entry);
            if (!text)
                return engine::Error{std::string("an entry of \"") + name + "\" is no text"};
            target.push_back(*text);
        }
    }
    const Json* perks = document.Field("guildPerks");
    // The perks are stored as JSON text inside a text field, so a nested object here counts as
    // absent.
    const auto perksText = perks ? TextOf(*perks) : std::nullopt;
    auto readPerks = perksText ? engine::ReadRecord<GuildPerks>(*perksText)
                               : engine::Result<GuildPerks>(engine::Error{"absent"});
    if (!readPerks)
        return engine::Error{"\"guildPerks\" is absent or does not read: " + readPerks.error()};
    properties.guildPerks = readPerks.value();
    return properties;
}

} // namespace game
