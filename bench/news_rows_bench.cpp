// The town's news reply of 10, 100 and 1,000 items turned into status rows from the template: every
// body read, the earlier rows destroyed, a row made and set up per status message (three items in four;
// the fourth is plain text and gives none).
#include "community/NewsManager.h"
#include "community/StatusItemHandler.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/backend/BackendTypes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_NewsReplyToRows(benchmark::State& state) {
    const long count = state.range(0);
    engine::Engine engine;
    engine.resources().RegisterTemplate(game::StatusItemHandler::kTemplate,
                                        [](engine::Object& root) { game::StatusItemHandler::Build(root); });
    engine.scenes().Register(
        "News", [](engine::Scene& scene) { game::NewsManager::Build(scene.CreateObject("Canvas")); });
    engine.scenes().LoadScene("News");
    engine.RunFrames(1);
    game::NewsManager* news =
        engine.scenes().FindObject(game::NewsManager::kObjectName)->GetComponent<game::NewsManager>();

    const char* types[] = {"Update", "Event", "Survey"};
    std::vector<platform::backend::TitleNewsItem> reply;
    for (long i = 0; i < count; ++i) {
        platform::backend::TitleNewsItem item;
        item.Title = "News " + std::to_string(i);
        item.Body =
            i % 4 == 3
                ? "A plain text of the news, told in a sentence or two."
                : R"({"messageType":")" + std::string(types[i % 4]) +
                      R"(","messageHint":"A hint","messageBody":"The whole message, a few lines long."})";
        reply.push_back(std::move(item));
    }

    for (auto _ : state) {
        news->OnNewsSuccess(reply);
        // The rows of the reply before go at the frame's end.
        engine.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_NewsReplyToRows)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
