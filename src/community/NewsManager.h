#pragma once

#include "community/StatusMessage.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Statics.h"
#include "world/EventRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
class Toggle;
} // namespace engine

namespace platform::backend {
struct TitleNewsItem;
}

namespace game {

class StatusItemHandler;

// The town's news: the title's news in a panel that opens by itself on the first town visit of a run
// (unless the player asked it not to), a list of status messages with an icon each and their details,
// and the event's banner with its remote picture, which opens the event's page.
class NewsManager : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "News";
    // 1: the news panel opens by itself; 0: it does not.
    static constexpr const char* kShowAgainNews = "ShowAgainNews";
    // How many news items are asked for: the backend's own default.
    static constexpr std::int32_t kNewsCount = 10;

    // True while the news panel may still open by itself in this run.
    static inline engine::Static<bool> dontShowAgain{true};

    engine::Handle<engine::Text> newsText;
    engine::Handle<engine::Text> NewsTitle;
    engine::Handle<engine::Object> newsPanel;
    engine::Handle<engine::Toggle> dontShowAgainToggle;
    engine::Handle<engine::Object> listParent;
    std::string rowTemplate;
    engine::Handle<engine::Object> statusIcon;
    engine::Handle<engine::Object> statusButton;
    engine::Handle<engine::Object> eventButton;
    engine::Handle<engine::Image> eventImage;
    engine::Handle<engine::Button> eventRedirectButton;
    engine::Handle<engine::Object> detailsPanel;
    engine::Handle<engine::Text> messageTitle;
    engine::Handle<engine::Text> messageHint;
    engine::Handle<engine::Text> messageBody;
    // Sprite names, each the name of a message type.
    std::vector<std::string> messageIcons;

    std::vector<engine::Handle<StatusItemHandler>> itemsHistory;
    std::optional<EventStatusBody> eventStatusBody;

    void Start() override;

    void GetNews();
    void OnNewsSuccess(const std::vector<platform::backend::TitleNewsItem>& result);
    void SetupMessageDetails(const std::string& title, const StatusMessage& message);
    // The toggle: true writes "ShowAgainNews" 0, false writes 1.
    void SetShowAgainNews(bool dontShowAgainAnyMore);
    // The sprite of messageIcons named exactly messageType; none when no sprite has that name.
    std::optional<std::string> IconOf(const std::string& messageType) const;

    // The news button and its icon, the event banner, and the news and details panels under root.
    static NewsManager& Build(engine::Object& root);

private:
    void ShowEventBanner();
    void ClearRows();
    void AddRow(const std::string& title, const StatusMessage& message);
};

} // namespace game
