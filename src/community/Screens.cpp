#include "community/Screens.h"

#include "community/ArenaView.h"
#include "community/ChatView.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/Screens.h"
#include "engine/Object.h"

namespace game {

void RegisterCommunityScreens(ScreenRegistry& registry) {
    constexpr std::string_view kArea = "community";
    registry.RegisterTemplate(kArea, ArenaView::kRoomTemplate,
                              [](engine::Object& root) { RoomView::Build(root); });
    registry.RegisterTemplate(kArea, ArenaView::kActiveRoomTemplate,
                              [](engine::Object& root) { RoomActiveView::Build(root); });
    registry.RegisterTemplate(kArea, ChatView::kRowTemplate,
                              [](engine::Object& root) { ChatView::BuildRow(root); });
}

} // namespace game
