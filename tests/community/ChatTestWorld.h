/*
 * Drives a whole game world for chat tests, from login to the rows on screen. SignIn fetches the
 * id and ticket that later steps rely on, so it comes before JoinGuild, which writes that id into
 * the sandbox's store, and before OpenTown, which connects the chat. Messages then enter either
 * through the server, as another player, or through the view's own field and button. Time moves
 * only when the engine is run, so the helpers that start work also run it before results are read.
 */
#pragma once

// A signed-in player in the town with the chat service connected to the in-memory chat server.
#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "community/ChatController.h"
#include "community/ChatView.h"
#include "core/PopupHandler.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chat_test {

using game::ChatController;
using game::ChatView;
using sandbox::ChatServer;

struct ChatWorld {
    testing_support::TestWorld world{{.gameScreens = true}};
    // The references below are bound from world, so world has to stay declared above them.
    engine::Engine& engine = world.engine();
    ChatServer& server = world.chat();
    std::string playerId;
    std::string ticket;

    ChatWorld() { world.Open("Login"); }

    // Signs in through the backend client (so its later calls carry this session) and sets the profile.
    void SignIn(const std::string& device, const std::string& name = "Aldric") {
        // A second sign-in would otherwise find the earlier player's id, end the wait at once and
        // set up the profile with it.
        playerId.clear();
        world.backend().LoginWithAndroidDeviceID(device, true,
                                                 [this](const platform::backend::LoginResult& result) {
                                                     playerId = result.PlayFabId;
                                                     ticket = result.SessionTicket;
                                                 },
                                                 {});
        // The error callback is empty, so a failed login shows only as an id still missing after
        // the wait of 1.0.
        engine.RunUntil([this] { return !playerId.empty(); }, 1.0);
        ASSERT_FALSE(playerId.empty());
        // The login above bypasses the login screen, so the manager is given the ticket by hand.
        game::LoginManager::Instance()->SessionTicket = ticket;
        game::Profile::Setup(Profile(name, playerId), false);
    }

    static protocol::ProfileData Profile(const std::string& name, const std::string& id,
                                         std::int32_t level = 7) {
        protocol::ProfileData profile;
        profile.playerName = name;
        profile.level = level;
        profile.playerId = id;
        return profile;
    }

    // Makes the signed-in player a member of guild, so the chat server serves its room to him.
    void JoinGuild(const std::string& guild) {
        auto& store = world.sandbox().store();
        // A refused Seed returns from the function before Commit is reached.
        sandbox::Database::Transaction transaction(store.database());
        sandbox::GuildGroups groups(store, nullptr, "", engine.clock().system().UtcNow());
        ASSERT_TRUE(groups.Seed(engine::Json{{"name", guild}, {"members", {playerId}}}));
        transaction.Commit();
    }

    // The town, its chat connected and its history shown.
    ChatController& OpenTown() {
        world.Open("Town");
        engine.RunFor(0.5);
        return *ChatController::Instance();
    }

    ChatController& chat() { return *ChatController::Instance(); }

    // Writes text as another player, through the server, and lets it show.
    void WriteAs(const std::string& room, const std::string& text, const protocol::ProfileData& profile) {
        server.Inject(room, profile.playerId.value_or(""), ChatController::ContentOf(text, profile));
        engine.RunFor(0.2);
    }

    // Rows being destroyed can still be among the children and are skipped; a dead list handle
    // gives no rows. The pointers are borrowed from the list.
    static std::vector<engine::Object*> Rows(const engine::Handle<engine::Object>& list) {
        std::vector<engine::Object*> rows;
        if (engine::Object* parent = list.Get())
            for (std::size_t i = 0; i < parent->childCount(); ++i)
                if (!parent->child(i).IsDestroying())
                    rows.push_back(&parent->child(i));
        return rows;
    }

    static std::vector<std::string> Texts(const engine::Handle<engine::Object>& list) {
        std::vector<std::string> texts;
        for (engine::Object* row : Rows(list))
            texts.push_back(ChatView::MessageText(*row)->text);
        return texts;
    }

    // An empty text stands for no pop-up as well as a hidden one.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }

    void Send(const std::string& text) {
        auto& view = chat().chatView;
        chat().DisplayChat();
        view.inputFieldSendMessage->SetText(text);
        view.sendButton->Click();
        engine.RunFor(0.3);
    }
};

} // namespace chat_test
