// A profile panel's creation over 10, 100 and 1,000 owned pictures, frames and wallet pictures: one
// toggle each from the templates. The wallet pictures' fetches go to an HTTP client that holds them, so
// only the client's own work is measured.
#include "community/PlayerProfileUI.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "heroes/PlayerInventory.h"
#include "platform/http/HttpClient.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A client that answers nothing: Send takes the request, its options and its callback by value and
// lets them go, so no callback runs and no wallet picture arrives during the measurement.
class HeldHttp final : public platform::http::HttpClient {
public:
    platform::http::RequestId Send(platform::http::HttpRequest, platform::http::HttpOptions,
                                   std::function<void(const platform::http::HttpResponse&)>) override {
        // Counts up before returning, so the first request gets 1 and later ones get different
        // ids.
        return ++last_;
    }
    // Send keeps no record of its requests, so there is nothing to look up and any id is reported
    // as cancelled.
    bool Cancel(platform::http::RequestId) override { return true; }

private:
    platform::http::RequestId last_ = 0;
};

void BM_ProfilePanelCreation(benchmark::State& state) {
    const long count = state.range(0);
    engine::Engine engine;
    HeldHttp http;
    // Set before any scene loads, so the panel's fetches already find this client.
    platform::http::SetCurrentHttp(&http);
    auto& resources = engine.resources();
    resources.RegisterTemplate(game::PlayerProfileUI::kPictureTemplate,
                               game::PlayerProfileUI::BuildPictureToggle);
    resources.RegisterTemplate(game::PlayerProfileUI::kFrameTemplate,
                               game::PlayerProfileUI::BuildPictureToggle);
    engine.scenes().Register("Panel", game::PlayerProfileUI::BuildPanel);
    engine.scenes().Register("Manager", [](engine::Scene& scene) { game::GameManager::Build(scene); });
    // GameManager::Instance() is dereferenced below without a check, so its scene has to be loaded
    // by then.
    engine.scenes().LoadScene("Manager");
    engine.RunFrames(1);

    std::vector<platform::backend::CatalogItem> pictures;
    std::vector<platform::backend::ItemInstance> owned;
    std::vector<protocol::Icon> wallet;
    for (long i = 0; i < count; ++i) {
        const std::string id = "Picture" + std::to_string(i);
        pictures.push_back({id, "ProfilePicture", "ProfilePictures"});
        owned.push_back({id, "p" + std::to_string(i), "ProfilePicture", "ProfilePictures"});
        // Each pass adds two owned items: i = 3 gives Picture3 as instance p3 and Frame3 as f3.
        // Only the pictures also get a catalogue entry.
        owned.push_back(
            {"Frame" + std::to_string(i), "f" + std::to_string(i), "ProfileFrame", "ProfileFrames"});
        protocol::Icon icon;
        icon.itemName = "Wallet " + std::to_string(i);
        // Odd numbers end in .gif and even ones in .png, so both kinds of address take part.
        icon.iconImage = "https://nft.example/" + std::to_string(i) + (i % 2 ? ".gif" : ".png");
        wallet.push_back(icon);
    }
    game::PlayerInventory::UpdateItemsDB({}, pictures, {});
    game::PlayerInventory::UpdatePlayerPlayfabItems(owned);
    game::GameManager::Instance()->SetWalletImages(wallet);

    for (auto _ : state) {
        // Loaded additively so that the manager's scene, with the wallet pictures set on it, stays
        // for every iteration.
        engine.scenes().LoadSceneAdditive("Panel");
        engine.RunFrames(1);
        // The unloading is left out of the time, and its frames run before the next load so that
        // panels don't pile up.
        state.PauseTiming();
        engine.scenes().UnloadScene("Panel");
        engine.RunFrames(2);
        state.ResumeTiming();
    }
    // Three lists of count entries each: at 10 an iteration counts as 30 items.
    state.SetItemsProcessed(state.iterations() * count * 3);
    // The client is a local of this function, so the global pointer must be cleared before it goes
    // out of scope.
    platform::http::SetCurrentHttp(nullptr);
}

BENCHMARK(BM_ProfilePanelCreation)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
