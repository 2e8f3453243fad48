/*
 * Fetches the title's news and fills the town's news panel, its list of status rows and the event
 * banner. Start sends the request and sets up the banner; the answer goes to OnNewsSuccess, which
 * rebuilds the rows and may open the panel. Each row gets a callback to SetupMessageDetails, which
 * fills and shows the details panel. The player's choice is kept in the preferences, while the
 * static dontShowAgain limits the automatic opening to once per run. Build creates the objects and
 * fills the handles that the other methods rely on.
 */
#include "community/NewsManager.h"

#include "backend/PlayfabManager.h"
#include "community/StatusItemHandler.h"
#include "core/RemoteImageLoader.h"
#include "core/SoundManager.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "world/EventStatusScreen.h"

#include <algorithm>

namespace game {

namespace {

using engine::Log;

// A player who has never touched the toggle has no stored value and counts as 1, so the panel may
// open.
int ShowAgainNews() {
    return engine::Engine::Current().prefs().GetInt(NewsManager::kShowAgainNews, 1);
}

} // namespace

void NewsManager::Start() {
    GetNews();
    ShowEventBanner();
}

void NewsManager::ShowEventBanner() {
    eventStatusBody = EventStatusScreen::ReadStatus(EventStatusScreen::kEventStatus);
    // Without a status there is no event to show.
    engine::Show(eventButton, eventStatusBody && eventStatusBody->status != EventStatusScreen::kEnded);
    // Whether the banner shows is already settled here; this return only skips loading the picture
    // and binding the redirect.
    if (!eventStatusBody || eventStatusBody->imageUrl.empty())
        return;
    RemoteImageLoader::Load(eventImage, eventStatusBody->imageUrl, false);
    // The url is copied into the listener, so a click does not depend on eventStatusBody still
    // holding it.
    if (engine::Button* redirect = eventRedirectButton.Get())
        redirect->onClick.AddListener([url = eventStatusBody->redirectUrl] {
            SoundManager::PlayEffect("Click");
            engine::Engine::Current().application().OpenURL(url);
        });
}

void NewsManager::GetNews() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The answer may arrive after this object is gone, so the callback keeps a handle and does
    // nothing when it no longer resolves.
    const engine::Handle<NewsManager> self(this);
    backend->GetTitleNews(
        kNewsCount,
        [self](const std::vector<platform::backend::TitleNewsItem>& result) {
            if (NewsManager* news = self.Get())
                news->OnNewsSuccess(result);
        },
        [](const platform::backend::BackendError& error) {
            Log::Message("The news could not be read: {}", error.message);
        });
}

void NewsManager::OnNewsSuccess(const std::vector<platform::backend::TitleNewsItem>& result) {
    // Each item is written to the same two widgets, so the last item of the result is the one that
    // stays; an empty result leaves the texts as they were.
    for (const auto& item : result) {
        engine::Write(newsText, item.Body);
        engine::Write(NewsTitle, item.Title);
    }
    // The old rows go first, so a second answer replaces the list instead of adding to it.
    ClearRows();
    for (const auto& item : result) {
        // An item whose body cannot be read costs only its own row; the items after it are still
        // added.
        auto message = engine::ReadRecord<StatusMessage>(item.Body);
        if (!message) {
            Log::Warning("The news item \"{}\" holds no status message; it has no row: {}", item.Title,
                         message.error());
            continue;
        }
        AddRow(item.Title, *message);
    }
    // This looks at rows really added: three items of which none can be read leave the button and
    // its icon hidden.
    const bool anyRow = !itemsHistory.empty();
    engine::Show(statusIcon, anyRow);
    engine::Show(statusButton, anyRow);

    const int showAgain = ShowAgainNews();
    // Both conditions are needed: the stored choice allows the opening, and no earlier answer in
    // this run has used it up. A second town visit finds the static flag false and leaves the
    // panel closed.
    if (showAgain == 1 && *dontShowAgain)
        engine::Show(newsPanel, true);
    // The toggle is built switched off, so a stored 0 has to be shown on it here. It is set
    // without notification, because SetShowAgainNews would otherwise write the preference again.
    if (showAgain == 0)
        if (engine::Toggle* toggle = dontShowAgainToggle.Get())
            toggle->SetIsOnWithoutNotify(true);
    *dontShowAgain = false;
}

// A row may already have been destroyed elsewhere, so each handle is resolved before its object is
// destroyed.
void NewsManager::ClearRows() {
    for (const auto& row : itemsHistory)
        if (StatusItemHandler* alive = row.Get())
            engine::Destroy(alive->gameObject());
    itemsHistory.clear();
}

void NewsManager::AddRow(const std::string& title, const StatusMessage& message) {
    engine::Object* parent = listParent.Get();
    if (!parent)
        return;
    auto& resources = engine::Engine::Current().resources();
    StatusItemHandler* row = nullptr;
    // A registered template takes precedence, and only without one is the row built in code. If
    // the template cannot be instantiated or has no StatusItemHandler, row stays null and nothing
    // is added.
    if (resources.HasTemplate(rowTemplate)) {
        if (engine::Object* made = resources.Instantiate(rowTemplate, parent))
            row = made->GetComponent<StatusItemHandler>();
    } else {
        row = &StatusItemHandler::Build(parent->AddChild("StatusItem"));
    }
    if (!row) {
        Log::Error("The status row template {} has no row", rowTemplate);
        return;
    }
    // A message type without a matching sprite passes no icon name, and its row is added all the
    // same.
    row->Setup(title, message, IconOf(message.messageType),
               engine::Wire(this, &NewsManager::SetupMessageDetails));
    itemsHistory.emplace_back(row);
}

// Upper and lower case count, so "event" does not find "Event".
std::optional<std::string> NewsManager::IconOf(const std::string& messageType) const {
    const auto found = std::find(messageIcons.begin(), messageIcons.end(), messageType);
    if (found == messageIcons.end())
        return std::nullopt;
    return *found;
}

// The texts are written before the panel is shown, so it does not open on the previous message.
void NewsManager::SetupMessageDetails(const std::string& title, const StatusMessage& message) {
    engine::Write(messageTitle, title);
    engine::Write(messageHint, message.messageHint);
    engine::Write(messageBody, message.messageBody);
    engine::Show(detailsPanel, true);
}

void NewsManager::SetShowAgainNews(bool dontShowAgainAnyMore) {
    engine::Engine::Current().prefs().SetInt(kShowAgainNews, dontShowAgainAnyMore ? 0 : 1);
}

NewsManager& NewsManager::Build(engine::Object& root) {
    engine::Object& holder = root.AddChild(kObjectName);
    // The holder stays inactive until all handles and listeners are set and is switched on at the
    // very end, so the component does not become active half wired.
    holder.SetActive(false);
    auto& news = holder.AddComponent<NewsManager>();
    news.rowTemplate = StatusItemHandler::kTemplate;
    // These names are both sprites and message types: a new type needs an entry here, or IconOf
    // finds nothing for its rows.
    news.messageIcons = {"Update", "Event", "Maintenance"};

    // The news button with its notice, shown while there are status messages.
    engine::Image& icon = engine::MakeImage(holder, "StatusIcon", "NotificationDot");
    icon.described = true;
    icon.gameObject().SetActive(false);
    news.statusIcon = &icon.gameObject();
    engine::Button& open = engine::MakeButton(holder, "StatusButton", "News");
    open.gameObject().SetActive(false);
    news.statusButton = &open.gameObject();

    // The event's banner: its picture, which opens the event's page.
    engine::Object& banner = holder.AddChild("EventButton");
    banner.SetActive(false);
    news.eventButton = &banner;
    engine::Image& picture = engine::MakeImage(banner, "EventImage", "");
    picture.described = true;
    news.eventImage = &picture;
    news.eventRedirectButton = &engine::MakeButton(banner, "EventRedirectButton", "Event page");

    // The panels lie over the town without covering it, so the town stays in reach behind them.
    engine::Object& panel = engine::MakePanel(holder, "NewsPanel", false);
    news.NewsTitle = &engine::MakeText(panel, "NewsTitle", "News");
    news.newsText = &engine::MakeText(panel, "NewsText", "");
    engine::Object& list = panel.AddChild("StatusList");
    news.listParent = &list;
    engine::Toggle& toggle = engine::MakeToggle(panel, "DontShowAgainToggle", "Don't show again", false);
    toggle.onValueChanged.AddPersistentListener(engine::Wire(&news, &NewsManager::SetShowAgainNews));
    news.dontShowAgainToggle = &toggle;
    panel.SetActive(false);
    news.newsPanel = &panel;

    engine::Object& details = engine::MakePanel(holder, "DetailsPanel", false);
    news.messageTitle = &engine::MakeText(details, "MessageTitle", "");
    news.messageHint = &engine::MakeText(details, "MessageHint", "");
    news.messageBody = &engine::MakeText(details, "MessageBody", "");
    details.SetActive(false);
    news.detailsPanel = &details;

    // The click listeners below capture handles instead of references to the local names, so a
    // click after a panel is destroyed does not use a dangling reference.
    const engine::Handle<engine::Object> panelHandle(&panel);
    const engine::Handle<engine::Object> detailsHandle(&details);
    open.onClick.AddPersistentListener([panelHandle] {
        SoundManager::PlayEffect("Click");
        engine::Show(panelHandle, true);
    });
    engine::MakeButton(panel, "CloseButton", "Close the news").onClick.AddPersistentListener([panelHandle] {
        SoundManager::PlayEffect("Click");
        engine::Show(panelHandle, false);
    });
    engine::MakeButton(details, "CloseButton", "Back to the news")
        .onClick.AddPersistentListener([detailsHandle] {
            SoundManager::PlayEffect("Click");
            engine::Show(detailsHandle, false);
        });
    holder.SetActive(true);
    return news;
}

} // namespace game
