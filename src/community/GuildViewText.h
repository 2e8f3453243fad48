#pragma once

#include "community/GuildData.h"
#include "engine/Button.h"
#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Handle.h"
#include "engine/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game::guildview {

// "Lvl 3".
std::string LevelText(std::int32_t level);
// A perk line: the term's translation, a blank, the value in the culture's number form (a fraction
// only when it has one) and "%": "Gold bonus 7,5%" under a decimal comma.
std::string PerkText(std::string_view term, float value, const engine::Culture& culture);
// The device's culture, as the engine's clock names it.
const engine::Culture& DeviceCulture();
// exp / nextLevelExp; 0 (logged, naming the guild) when nextLevelExp is 0 or below.
float ExpFill(std::int32_t exp, std::int32_t nextLevelExp, const std::string& guildName);
// How long ago a "M/d/yyyy h:mm:ss tt" UTC time was: "2 days ago", "5 hours ago", "0 mins ago" (a
// time ahead of now reads as 0 mins). None when the text does not read in that form.
std::optional<std::string> AgeText(std::string_view lastOnline, engine::UtcTime now);
// The boss damage in single precision, cut toward zero: "2M 345K", "999K".
std::string DamageText(std::int32_t bossDamage);

// The picture a profile names: the game sprite of that name, else the name as a picture address. An
// empty name leaves the image as it is.
void ShowPicture(const engine::Handle<engine::Image>& image, const std::string& name);
// The frame a profile names: the game sprite of that name; anything else leaves the frame as it is.
void ShowFrame(const engine::Handle<engine::Image>& image, const std::string& name);

// A lastUpdate as an instant: empty or unreadable texts count as now (an unreadable one is logged,
// naming whose it is).
engine::UtcTime UpdateTime(const std::string& lastUpdate, engine::UtcTime now, std::string_view owner);

// The guild board's order: level, then exp (both descending), then the earlier lastUpdate; stable.
std::vector<GuildProperties> OrderByLevel(std::vector<GuildProperties> guilds, engine::UtcTime now);
// The boss-damage board's order: bossDamage descending, then the earlier lastUpdate; stable.
std::vector<GuildProperties> OrderByBossDamage(std::vector<GuildProperties> guilds, engine::UtcTime now);

// The contribution texts read (one that does not read is logged and left out) and ordered: points
// descending, then the earlier lastUpdate (empty: now), then the document's order.
std::vector<GuildContribution> OrderContributions(const std::vector<std::string>& texts, engine::UtcTime now);

// The texts every board row shows: the name, "Lvl n" and the rank.
void WriteBoardRow(const GuildProperties& guild, int rank, const engine::Handle<engine::Text>& name,
                   const engine::Handle<engine::Text>& level, const engine::Handle<engine::Text>& rankText);

// The button's earlier actions replaced by one that hands onClick the row's copy of its guild, while
// the row stands.
template <class Row>
void BindGuildButton(const engine::Handle<engine::Button>& button, Row& row,
                     std::function<void(const GuildProperties&)> onClick) {
    engine::Button* live = button.Get();
    if (!live)
        return;
    live->onClick.RemoveAllListeners();
    live->onClick.AddListener([self = engine::Handle<Row>(&row), onClick = std::move(onClick)] {
        if (Row* standing = self.Get(); standing && onClick)
            onClick(standing->guildProperties);
    });
}

// A copy of a registered row template under parent; null, logged, for a template nobody registered or a
// parent that is gone.
engine::Object* Instantiate(const std::string& templatePath, const engine::Handle<engine::Object>& parent);
template <class Row>
Row* MakeRow(const std::string& templatePath, const engine::Handle<engine::Object>& parent) {
    engine::Object* made = Instantiate(templatePath, parent);
    return made ? made->GetComponent<Row>() : nullptr;
}

// The children of parent that are not on their way out.
std::size_t LiveChildren(const engine::Handle<engine::Object>& parent);

} // namespace game::guildview
