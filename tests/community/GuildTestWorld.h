/*
 * Drives a game client and its sandbox backend through the steps a guild test needs. SignIn,
 * OpenTown and OpenGuild go in that order, since each uses what the one before left behind: the
 * session and profile, then the town's guild entry, then the panel. Backend answers arrive only
 * while the engine runs, so these helpers advance it for a bounded time before they return. As
 * skips the client and works on the groups directly, which lets a test play another person's part;
 * MakeGuild is built on it. The last helpers report what the screen shows and answer empty or
 * false when there is nothing to read.
 */
#pragma once

// A signed-in seeded player in the town, with the guild entry fetched, over content of four level-9
// players with gold and a guild price.
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/ChatController.h"
#include "community/GuildController.h"
#include "community/GuildPanel.h"
#include "core/PopupHandler.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "missions/NotificationPanel.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/GuildGroups.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace guild_test {

using engine::Json;
using game::GuildController;
using game::GuildPanel;
using game::GuildView;
using sandbox::GuildGroups;

// Four accounts that differ only in their names, and no guild among them; tests found their own
// with MakeGuild.
inline Json GuildContent() {
    Json content = Json::parse(R"({
        "titleData": {"GuildCost": {"gold": 5000, "gems": 500}},
        "currencies": {"GD": {"initial": 0}, "GM": {"initial": 0}},
        "accounts": []
    })");
    for (const char* name : {"ann", "bram", "cora", "dell"}) {
        std::string display = name;
        display[0] = static_cast<char>(std::toupper(display[0]));
        // The GD amount equals the gold price of 5000, while the GM amount lies one below the gem
        // price of 500, so the two balances sit on either side of the limit.
        content["accounts"].push_back({{"username", name},
                                       {"password", "secret1"},
                                       {"displayName", display},
                                       {"currencies", {{"GD", 5000}, {"GM", 499}}},
                                       {"statistics", {{"level", 9}}}});
    }
    return content;
}

// Plain helper without a test base, so a fixture inherits it beside ::testing::Test.
struct GuildWorld {
    testing_support::TestWorld world;
    // Refers into world, which must stay declared above it because members are initialised in
    // declaration order.
    engine::Engine& engine = world.engine();
    // Empty until a sign-in has been answered; SignIn waits on exactly that.
    std::string playerId;

    GuildWorld() : GuildWorld(GuildContent()) {}
    // Over content (none: the repository's).
    explicit GuildWorld(std::optional<Json> content)
        : world({.gameScreens = true, .sandboxContent = std::move(content)}) {
        // SignIn writes through LoginManager's instance, so the login scene is opened first.
        world.Open("Login");
    }

    // Signs in as a seeded player through the backend client and fills the profile and currencies.
    void SignIn(const std::string& username, const std::string& password = "secret1") {
        // On a second sign-in the previous player's id would end the wait below at once, before
        // the new answer came.
        playerId.clear();
        std::string ticket;
        world.backend().LoginWithPlayFab(username, password,
                                         [&](const platform::backend::LoginResult& result) {
                                             playerId = result.PlayFabId;
                                             ticket = result.SessionTicket;
                                             game::LoginManager::Instance()->entityKey = result.entityKey;
                                         },
                                         {});
        // The error callback is empty, so a refused login shows up as an id that is still empty
        // after one second.
        engine.RunUntil([&] { return !playerId.empty(); }, 1.0);
        ASSERT_FALSE(playerId.empty());
        game::LoginManager::Instance()->SessionTicket = ticket;
        protocol::ProfileData profile;
        profile.playerName = username;
        // Matches the level statistic that GuildContent gives its accounts.
        profile.level = 9;
        profile.playerId = playerId;
        game::Profile::Setup(profile, false);
        // The client reads the price from its own title data as JSON text. Setting it here gives
        // the same price whichever content the world was built over.
        game::LoginManager::titleData()["GuildCost"] = R"({"gold":5000,"gems":500})";
        bool read = false;
        // Comes after Setup, so the balances are written to the profile just put in place. The
        // flag lets SignIn return as soon as they have arrived.
        world.backend().GetUserInventory(
            [&](const platform::backend::GetUserInventoryResult& inventory) {
                game::Profile::UpdateProfileCurreny(inventory);
                read = true;
            },
            {});
        engine.RunUntil([&] { return read; }, 1.0);
    }

    // The half second gives the town time to fetch the guild entry before a caller uses it.
    GuildPanel& OpenTown() {
        world.Open("Town");
        engine.RunFor(0.5);
        return *GuildPanel::Instance();
    }

    // Needs OpenTown first, because it goes through the town's GuildPanel.
    GuildController& OpenGuild() {
        GuildPanel::Instance()->OpenGuildPanel();
        engine.RunFor(0.5);
        EXPECT_NE(GuildController::Instance(), nullptr);
        return *GuildController::Instance();
    }

    // A group operation as a player, straight on the sandbox (another client's doing).
    template <class T>
    sandbox::Reply<T> As(const std::string& username, std::function<sandbox::Reply<T>(GuildGroups&)> work) {
        // Filled from inside RunAs, which runs the work before it returns; the optional means
        // Reply<T> needs no default constructor. Callers spell out T, since it cannot be deduced
        // from a lambda.
        std::optional<sandbox::Reply<T>> answer;
        const auto account = world.sandbox().store().FindAccountByUsername(username);
        world.sandbox().RunAs(account->playFabId, [&](sandbox::FunctionContext& context) {
            GuildGroups groups(context);
            answer.emplace(work(groups));
            // The result travels twice: the caller gets the typed reply, and the sandbox is told
            // success or failure so that it sees a refused operation as a failed function.
            return answer->ok()
                       ? sandbox::FunctionOutcome::Value(nullptr)
                       : sandbox::FunctionOutcome::Fail(answer->error().name, answer->error().message);
        });
        return std::move(*answer);
    }
    // The username must belong to an account in the store.
    platform::backend::EntityKey Entity(const std::string& username) {
        return {world.sandbox().store().FindAccountByUsername(username)->entityId, GuildGroups::kPlayerType};
    }
    // username founds guild (straight on the sandbox) and the others join it.
    void MakeGuild(const std::string& guild, const std::string& admin,
                   const std::vector<std::string>& members) {
        ASSERT_TRUE(As<platform::backend::EntityKey>(admin, [&](GuildGroups& groups) {
                        return sandbox::Reply<platform::backend::EntityKey>(groups.Create(guild));
                    }).ok());
        const auto key =
            As<platform::backend::EntityKey>(admin, [&](GuildGroups& g) { return g.FindGroup(guild); });
        // Each member needs both steps in this order, the admin's invitation and then the member's
        // own acceptance. The first refusal ends the setup.
        for (const std::string& member : members) {
            ASSERT_TRUE(As<sandbox::Done>(admin, [&](GuildGroups& g) {
                            return g.Invite(key.value(), Entity(member), false);
                        }).ok());
            ASSERT_TRUE(As<sandbox::Done>(member, [&](GuildGroups& g) {
                            // AcceptInvitation answers with a refusal text or nothing. The text is
                            // wrapped in an error so that ok() turns false and the assertion
                            // stops.
                            if (auto refusal = g.AcceptInvitation(key.value()))
                                return sandbox::Reply<sandbox::Done>(
                                    platform::backend::BackendError{1, *refusal, *refusal});
                            return sandbox::Reply<sandbox::Done>(sandbox::Done{});
                        }).ok());
        }
        engine.RunFor(0.1);
    }

    // Empty when no popup is showing, even if a closed one still holds its old text, so comparing
    // with "" checks that none is open.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // Follows the same rule: the text counts only while the notification's object is active.
    std::string NotificationText() {
        auto* effects = game::RewardUIEffectManager::Instance();
        auto* panel = effects ? effects->Notification() : nullptr;
        return panel && panel->gameObject().activeSelf() ? panel->notificationText->text : std::string();
    }
    void ClosePopup() {
        if (auto* popup = game::PopupHandler::Instance(); popup && popup->IsShowing())
            popup->view.popup->SetActive(false);
    }
    // Without a PlayfabManager nothing can be loading, so the answer is false.
    bool Loading() {
        auto* requests = game::PlayfabManager::Instance();
        return requests && requests->IsLoading();
    }
};

} // namespace guild_test
