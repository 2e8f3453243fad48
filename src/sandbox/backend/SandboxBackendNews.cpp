// The title's news: the items of the content's "news" section, served in the section's order.
#include "engine/DateText.h"
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/SandboxBackendRun.h"

#include <algorithm>

namespace sandbox {

namespace {

using platform::backend::TitleNewsItem;

// One item of the section: {"NewsId", "Timestamp" ("M/d/yyyy h:mm:ss tt", UTC), "Title", "Body"}. The
// body is a text; a structured body is kept as its JSON text, as the title data's values are.
std::optional<TitleNewsItem> ReadNewsItem(const engine::Json& seed, std::size_t index, std::string& why) {
    // On nullopt, why tells the reason for the caller's warning; on success it is left untouched.
    if (!seed.is_object()) {
        why = "not an object";
        return std::nullopt;
    }
    // The title is the one required member; body, id and timestamp may be missing.
    const auto title = seed.find("Title");
    if (title == seed.end() || !title->is_string()) {
        why = "no \"Title\" text";
        return std::nullopt;
    }
    TitleNewsItem item;
    item.Title = title->get<std::string>();
    if (const auto body = seed.find("Body"); body != seed.end() && !body->is_null())
        item.Body = body->is_string() ? body->get<std::string>() : engine::DumpJson(*body);
    // The substitute id comes from the item's place in the section, counted from 0 with left-out
    // items included: the third entry becomes "news-2". Moving entries therefore changes such ids.
    const auto id = seed.find("NewsId");
    item.NewsId =
        id != seed.end() && id->is_string() ? id->get<std::string>() : "news-" + std::to_string(index);
    if (const auto stamp = seed.find("Timestamp"); stamp != seed.end()) {
        // A timestamp that is not a text goes to the parser as an empty text. One that does not
        // parse drops the item, whereas a missing one leaves the field at its default.
        const auto time = engine::FromInvariantText(stamp->is_string() ? stamp->get<std::string>() : "");
        if (!time) {
            why = "a \"Timestamp\" that does not read: " + time.error();
            return std::nullopt;
        }
        item.Timestamp = *time;
    }
    return item;
}

} // namespace

// Clears the list first, so a missing or malformed section leaves no news from an earlier call.
void SandboxBackend::ApplyNews() {
    news_.clear();
    const auto news = content_.find("news");
    if (news == content_.end())
        return;
    if (!news->is_array()) {
        engine::Log::Warning("Sandbox content: \"news\" is not an array of news items; ignored");
        return;
    }
    // A bad item is logged with its index and skipped; the rest keep their order.
    for (std::size_t index = 0; index < news->size(); ++index) {
        std::string why;
        if (auto item = ReadNewsItem((*news)[index], index, why))
            news_.push_back(std::move(*item));
        else
            engine::Log::Warning("Sandbox content: news item {} is left out: {}", index, why);
    }
}

Reply<std::vector<TitleNewsItem>> SandboxBackend::GetTitleNews(std::string_view ticket, std::int32_t count) {
    return Run<std::vector<TitleNewsItem>>("GetTitleNews", [&]() -> Reply<std::vector<TitleNewsItem>> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // Zero is refused here, unlike in the leaderboard calls, where it gives no rows.
        if (count < 1 || count > platform::backend::BackendClient::kMaxNewsItems)
            return Refusal(ErrorName::InvalidParams, "Invalid input parameters",
                           {{"Count", {"Between 1 and 100 news items can be asked for"}}});
        // count is at least 1 by now, so the cast cannot wrap. Asking for 10 of 3 items gives all
        // 3.
        const auto shown = std::min<std::size_t>(news_.size(), static_cast<std::size_t>(count));
        return std::vector<TitleNewsItem>(news_.begin(), news_.begin() + static_cast<std::ptrdiff_t>(shown));
    });
}

} // namespace sandbox
