/*
 * Turns guild data into what the panels show: short texts, bar fills, pictures, sorted lists and
 * row objects. The sorting functions share one approach: UpdateTime converts a record's date to an
 * instant beforehand, a stable sort compares those instants as the last criterion, and the records
 * are then moved out in order. Callers pass in the current time, so one sort measures undated
 * records against the same moment. Input that cannot be read or found leads to a fallback value, a
 * skipped entry or a null result, not an exception raised here.
 */
#include "community/GuildViewText.h"

#include "core/GameManager.h"
#include "core/RemoteImageLoader.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"

#include <algorithm>
#include <cmath>

namespace game::guildview {

std::string LevelText(std::int32_t level) {
    return "Lvl " + std::to_string(level);
}

std::string PerkText(std::string_view term, float value, const engine::Culture& culture) {
    return engine::Engine::Current().localization().Translate(term) + " " +
           engine::FormatNumber(value, culture) + "%";
}

const engine::Culture& DeviceCulture() {
    return engine::FindCulture(engine::Engine::Current().clock().system().Culture());
}

float ExpFill(std::int32_t exp, std::int32_t nextLevelExp, const std::string& guildName) {
    if (nextLevelExp <= 0) {
        engine::Log::Error("The guild {} needs {} experience for its next level; its bar shows empty",
                           guildName, nextLevelExp);
        return 0;
    }
    // The division runs in double, which holds both 32-bit integers exactly, and is narrowed
    // afterwards. 50 of 200 gives 0.25. The result is not clamped, so 300 of 200 gives 1.5.
    return static_cast<float>(static_cast<double>(exp) / nextLevelExp);
}

std::optional<std::string> AgeText(std::string_view lastOnline, engine::UtcTime now) {
    auto read = engine::FromInvariantText(lastOnline);
    if (!read)
        return std::nullopt;
    using namespace std::chrono;
    // The cast drops started minutes, and the lower bound of zero keeps a device clock that runs
    // behind the stored time from producing a negative age.
    const auto span = std::max(duration_cast<minutes>(now - read.value()), minutes(0));
    // The largest unit that fits is used and its remainder dropped: 50 hours reads as 2 days, 150
    // minutes as 2 hours, and 59 minutes stays in minutes.
    if (span >= days(1))
        return std::to_string(duration_cast<days>(span).count()) + " days ago";
    if (span >= hours(1))
        return std::to_string(duration_cast<hours>(span).count()) + " hours ago";
    return std::to_string(span.count()) + " mins ago";
}

std::string DamageText(std::int32_t bossDamage) {
    // The board has always worked in single precision: large damages round as a float does.
    const float damage = static_cast<float>(bossDamage);
    // 2,345,678 gives 2 here, and the remainder 345,678 gives 345 below, so the text is "2M 345K".
    // Above 16,777,216 a float no longer holds every integer: 1,999,999,999 becomes 2,000,000,000
    // and reads "2000M 0K".
    const auto millions = static_cast<std::int64_t>(std::trunc(damage / 1'000'000.0f));
    const auto thousands = static_cast<std::int64_t>(std::trunc(std::fmod(damage, 1'000'000.0f) / 1000.0f));
    if (millions >= 1)
        return std::to_string(millions) + "M " + std::to_string(thousands) + "K";
    // Below one million the M part is left out, and anything under one thousand reads "0K".
    return std::to_string(thousands) + "K";
}

void ShowPicture(const engine::Handle<engine::Image>& image, const std::string& name) {
    if (name.empty() || !image)
        return;
    // Game sprites take precedence, so a remote load starts just for names that the sprite lookup
    // answers with an empty text.
    if (const std::string sprite = GameManager::GameSprite(name); !sprite.empty())
        engine::Picture(image, sprite);
    else
        RemoteImageLoader::Load(image, name, false);
}

void ShowFrame(const engine::Handle<engine::Image>& image, const std::string& name) {
    if (name.empty())
        return;
    if (const std::string sprite = GameManager::GameSprite(name); !sprite.empty())
        engine::Picture(image, sprite);
}

// Since a missing date counts as now, such a record sorts behind an otherwise equal one with a
// past date.
engine::UtcTime UpdateTime(const std::string& lastUpdate, engine::UtcTime now, std::string_view owner) {
    // The texts hold whole seconds: now is compared at the same grain.
    now = std::chrono::floor<std::chrono::seconds>(now);
    if (lastUpdate.empty())
        return now;
    auto read = engine::FromInvariantText(lastUpdate);
    if (!read) {
        engine::Log::Error("The last update \"{}\" of {} does not read as a date; it counts as now",
                           lastUpdate, owner);
        return now;
    }
    return read.value();
}

namespace {

// Pairs a guild with its parsed date, so the comparisons work on instants and not on text.
struct Timed {
    GuildProperties guild;
    engine::UtcTime updated;
};

// Takes the guilds by value and moves them through, so callers can hand over their list without
// copying the records. The before parameter must be a strict ordering over Timed; guilds it treats
// as equal keep their incoming order.
template <class Before>
std::vector<GuildProperties> Ordered(std::vector<GuildProperties> guilds, engine::UtcTime now,
                                     Before before) {
    std::vector<Timed> timed;
    timed.reserve(guilds.size());
    for (GuildProperties& guild : guilds) {
        // The date has to be read before the guild is moved from on the next line. Parsing once
        // per guild also means an unreadable date is logged once per sort, not once per
        // comparison.
        const auto updated = UpdateTime(guild.lastUpdate, now, guild.guildName);
        timed.push_back({std::move(guild), updated});
    }
    std::stable_sort(timed.begin(), timed.end(), before);
    std::vector<GuildProperties> ordered;
    ordered.reserve(timed.size());
    for (Timed& entry : timed)
        ordered.push_back(std::move(entry.guild));
    return ordered;
}

} // namespace

std::vector<GuildProperties> OrderByLevel(std::vector<GuildProperties> guilds, engine::UtcTime now) {
    // Experience counts just between equal levels: level 5 with 10 exp stands before level 4 with
    // 900.
    return Ordered(std::move(guilds), now, [](const Timed& a, const Timed& b) {
        if (a.guild.level != b.guild.level)
            return a.guild.level > b.guild.level;
        if (a.guild.exp != b.guild.exp)
            return a.guild.exp > b.guild.exp;
        return a.updated < b.updated;
    });
}

std::vector<GuildProperties> OrderByBossDamage(std::vector<GuildProperties> guilds, engine::UtcTime now) {
    return Ordered(std::move(guilds), now, [](const Timed& a, const Timed& b) {
        // Compares the full integer damage, so two guilds whose DamageText looks the same can
        // still be ranked apart.
        if (a.guild.bossDamage != b.guild.bossDamage)
            return a.guild.bossDamage > b.guild.bossDamage;
        return a.updated < b.updated;
    });
}

std::vector<GuildContribution> OrderContributions(const std::vector<std::string>& texts,
                                                  engine::UtcTime now) {
    // Holds the parsed instant beside the record, because the record itself keeps its date as
    // text.
    struct Entry {
        GuildContribution contribution;
        engine::UtcTime updated;
    };
    std::vector<Entry> entries;
    entries.reserve(texts.size());
    for (const std::string& text : texts) {
        auto read = engine::ReadRecord<GuildContribution>(text);
        if (!read) {
            engine::Log::Error("A guild contribution does not read ({}); it is not listed", read.error());
            continue;
        }
        GuildContribution contribution = std::move(read).value();
        // The joined owner text is a temporary, which is valid here because it lives until the
        // call returns; UpdateTime uses it for its log message.
        const auto updated =
            UpdateTime(contribution.lastUpdate, now, "the contribution of " + contribution.playerId);
        // An undated record leaves with a date text made from the same now that it was sorted by.
        if (contribution.lastUpdate.empty())
            contribution.lastUpdate = engine::ToInvariantText(now);
        entries.push_back({std::move(contribution), updated});
    }
    // With 50 points each, a contribution updated at 10:00 comes before one updated at 11:00; 51
    // points beat both.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.contribution.contributions != b.contribution.contributions)
            return a.contribution.contributions > b.contribution.contributions;
        return a.updated < b.updated;
    });
    std::vector<GuildContribution> ordered;
    ordered.reserve(entries.size());
    for (Entry& entry : entries)
        ordered.push_back(std::move(entry.contribution));
    return ordered;
}

// The rank is written as passed, so callers must supply the number to show, not a zero-based
// index.
void WriteBoardRow(const GuildProperties& guild, int rank, const engine::Handle<engine::Text>& name,
                   const engine::Handle<engine::Text>& level, const engine::Handle<engine::Text>& rankText) {
    engine::Write(name, guild.guildName);
    engine::Write(level, LevelText(guild.level));
    engine::Write(rankText, std::to_string(rank));
}

engine::Object* Instantiate(const std::string& templatePath, const engine::Handle<engine::Object>& parent) {
    engine::Object* list = parent.Get();
    // A parent that is gone ends the call quietly; the message below concerns the template alone.
    if (!list)
        return nullptr;
    engine::Object* made = engine::Engine::Current().resources().Instantiate(templatePath, list);
    if (!made)
        engine::Log::Error("The guild panel's row template {} is not registered; the row is not drawn",
                           templatePath);
    return made;
}

std::size_t LiveChildren(const engine::Handle<engine::Object>& parent) {
    const engine::Object* list = parent.Get();
    std::size_t count = 0;
    // Children being destroyed still count in childCount, so they have to be filtered out one by
    // one. A parent that is gone gives 0.
    for (std::size_t i = 0; list && i < list->childCount(); ++i)
        count += list->child(i).IsDestroying() ? 0 : 1;
    return count;
}

} // namespace game::guildview
