// The chat's work that grows with its history: the 5-second refresh of the rows' ages with the re-sort of
// the all list, and the sandbox chat server's 30 newest of a room over a growing stored history.
#include "community/ChatController.h"
#include "community/ChatView.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/chat/ChatServer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace std::chrono;

// Times two chat paths, one in the client's view and one through the sandbox server. The first
// fills the controller's message lists by hand, pairing each view row with its time, and then
// times RefreshChatTimes alone. The second seeds stored messages, logs a device in and
// authenticates a client, and then times a list request together with the engine frame that
// follows it. In both, the setup stands outside the timed loop, so the size given by the range is
// what changes between runs.
void BM_ChatRefresh(benchmark::State& state) {
    engine::Engine engine;
    engine.resources().RegisterTemplate(game::ChatView::kRowTemplate,
                                        [](engine::Object& root) { game::ChatView::BuildRow(root); });
    engine.scenes().Register("Chat", [](engine::Scene& scene) { game::ChatController::Build(scene); });
    engine.scenes().LoadScene("Chat");
    engine.RunFrames(1);
    game::ChatController& chat = *game::ChatController::Instance();
    const auto rows = state.range(0);
    const auto now = floor<seconds>(engine.clock().system().UtcNow());
    game::ChatView::RowData data;
    data.name = "Brenna";
    data.message = "hello";
    for (long i = 0; i < rows; ++i) {
        // Two rooms delivering out of step: every other row is older than the one before it.
        const auto time = now - minutes{i % 2 ? i * 7 % 1000 : i};
        // Rows 0, 3, 6 and so on go to the guild list and the others to the world list; each also
        // has a twin with the same time in the all list.
        const bool guild = i % 3 == 0;
        engine::Object* all = chat.chatView.AddChatMessage(data, guild ? "Lions" : "World");
        chat.allMessages.push_back({engine::Handle<engine::Object>(all), time});
        engine::Object* own = guild ? chat.chatView.AddGuildChatMessage(data, "Lions")
                                    : chat.chatView.AddWorldChatMessage(data);
        (guild ? chat.guildMessages : chat.worldMessages)
            .push_back({engine::Handle<engine::Object>(own), time});
    }
    for (auto _ : state)
        chat.RefreshChatTimes();
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_ChatRefresh)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChatNewestThirty(benchmark::State& state) {
    engine::Engine engine;
    sandbox::SandboxOptions options;
    options.hashCost = sandbox::HashCost::Minimum;
    sandbox::SandboxBackend backend(options);
    sandbox::ChatServer server(engine, backend, {"", "benchkey01", 0});
    const auto stored = state.range(0);
    const auto start = floor<seconds>(engine.clock().system().UtcNow());
    // Times rise by one second per message: with 1,000 stored, the first is 1,000 seconds old and
    // the last one second. Every fourth goes to "Lions", which leaves 750 in "World", well over
    // the 30 asked for.
    for (long i = 0; i < stored; ++i)
        server.Seed(i % 4 ? "World" : "Lions", "someone", R"({"hello":"{}"})", start - seconds{stored - i});
    auto login = backend.LoginWithAndroidDeviceID("bench-device", true);
    auto client = server.CreateClient({"http", "localhost", 7350, "benchkey01"});
    platform::chat::Session session;
    client->AuthenticateCustom(login.value().PlayFabId, login.value().SessionTicket, true,
                               [&](const platform::chat::Session& s) { session = s; }, {});
    // The session is filled in the callback, so these frames let the reply arrive before the first
    // list call uses it.
    engine.RunFrames(2);
    std::size_t listed = 0;
    for (auto _ : state) {
        client->ListChannelMessages(
            session, {"room.World", "World"}, 30, false, "",
            [&](const std::vector<platform::chat::ChannelMessage>& messages) { listed = messages.size(); },
            {});
        engine.RunFrames(1);
    }
    // Only the last reply is checked, since each one overwrites the count.
    if (listed != 30)
        state.SkipWithError("the server did not answer 30 messages");
}

BENCHMARK(BM_ChatNewestThirty)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
