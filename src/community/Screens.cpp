/*
 * Fills a screen registry with the builders of the community area's scenes and templates. Each
 * entry pairs a name constant, owned by the class that shows or builds the screen, with the
 * function that makes its contents. Whole screens go in through RegisterScene, while rows and
 * other reusable pieces go in through RegisterTemplate, whose lambdas receive the object to fill.
 * The function calls no builder itself; it hands them to the registry, which must outlive the call
 * only as its owner decides.
 */
#include "community/Screens.h"

#include "community/ArenaController.h"
#include "community/ArenaView.h"
#include "community/ChatView.h"
#include "community/EmoteView.h"
#include "community/GuildApplicationView.h"
#include "community/GuildContributionView.h"
#include "community/GuildController.h"
#include "community/GuildInvitationView.h"
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildMemberView.h"
#include "community/GuildQuestView.h"
#include "community/HeroHistoryView.h"
#include "community/LeaderBoards.h"
#include "community/LeaderboardEntryHandler.h"
#include "community/MatchHistoryView.h"
#include "community/PlayerProfileUI.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "core/Screens.h"
#include "engine/Object.h"

namespace game {

void RegisterCommunityScreens(ScreenRegistry& registry) {
    // Every registration below passes this one area name, so changing it moves all of these
    // screens together.
    constexpr std::string_view kArea = "community";
    // ArenaView owns the names of both room templates, while RoomView and RoomActiveView build the
    // contents. The lambda drops the reference that Build returns, so the callback returns
    // nothing.
    registry.RegisterTemplate(kArea, ArenaView::kRoomTemplate,
                              [](engine::Object& root) { RoomView::Build(root); });
    registry.RegisterTemplate(kArea, ArenaView::kActiveRoomTemplate,
                              [](engine::Object& root) { RoomActiveView::Build(root); });
    registry.RegisterScene(kArea, ArenaController::kSceneName, ArenaController::BuildPanel);
    registry.RegisterScene(kArea, LeaderBoards::kSceneName, LeaderBoards::BuildPanel);
    registry.RegisterTemplate(kArea, LeaderboardEntryHandler::kTemplate,
                              [](engine::Object& root) { LeaderboardEntryHandler::Build(root); });
    // The guild scene comes first, then the templates of its views. A new view needs its own name
    // constant and its own line here to be known under this area.
    registry.RegisterScene(kArea, GuildController::kSceneName, GuildController::BuildPanel);
    registry.RegisterTemplate(kArea, GuildMemberView::kTemplate,
                              [](engine::Object& root) { GuildMemberView::Build(root); });
    registry.RegisterTemplate(kArea, GuildApplicationView::kTemplate,
                              [](engine::Object& root) { GuildApplicationView::Build(root); });
    registry.RegisterTemplate(kArea, GuildInvitationView::kTemplate,
                              [](engine::Object& root) { GuildInvitationView::Build(root); });
    registry.RegisterTemplate(kArea, GuildQuestView::kTemplate,
                              [](engine::Object& root) { GuildQuestView::Build(root); });
    registry.RegisterTemplate(kArea, GuildContributionView::kTemplate,
                              [](engine::Object& root) { GuildContributionView::Build(root); });
    registry.RegisterTemplate(kArea, GuildLeaderboardView::kTemplate,
                              [](engine::Object& root) { GuildLeaderboardView::Build(root); });
    registry.RegisterTemplate(kArea, GuildLeaderboardApplyView::kTemplate,
                              [](engine::Object& root) { GuildLeaderboardApplyView::Build(root); });
    registry.RegisterTemplate(kArea, GuildLeaderboardBossDamageView::kTemplate,
                              [](engine::Object& root) { GuildLeaderboardBossDamageView::Build(root); });
    registry.RegisterTemplate(kArea, EmoteView::kTemplate,
                              [](engine::Object& root) { EmoteView::Build(root); });
    registry.RegisterTemplate(kArea, MatchHistoryView::kTemplate,
                              [](engine::Object& root) { MatchHistoryView::Build(root); });
    registry.RegisterTemplate(kArea, HeroHistoryView::kTemplate,
                              [](engine::Object& root) { HeroHistoryView::Build(root); });
    // Here the function itself is the callback, with no lambda between, so a change to its
    // parameters must still suit what RegisterTemplate accepts.
    registry.RegisterTemplate(kArea, ArenaController::kRewardTemplate, ArenaController::BuildRewardTemplate);
    registry.RegisterTemplate(kArea, ArenaController::kNftDropTemplate,
                              ArenaController::BuildNftDropTemplate);
    registry.RegisterTemplate(kArea, LeaderBoards::kRowTemplate, LeaderBoards::BuildRow);
    registry.RegisterTemplate(kArea, ChatView::kRowTemplate,
                              [](engine::Object& root) { ChatView::BuildRow(root); });
    registry.RegisterScene(kArea, PlayerProfileUI::kSceneName, PlayerProfileUI::BuildPanel);
    registry.RegisterTemplate(kArea, PlayerProfileUI::kDisplayTemplate,
                              [](engine::Object& root) { PlayerProfileUI::BuildDisplay(root); });
    // The picture and the frame are two template names with one builder, so a change to
    // BuildPictureToggle shows in both.
    registry.RegisterTemplate(kArea, PlayerProfileUI::kPictureTemplate, PlayerProfileUI::BuildPictureToggle);
    registry.RegisterTemplate(kArea, PlayerProfileUI::kFrameTemplate, PlayerProfileUI::BuildPictureToggle);
}

} // namespace game
