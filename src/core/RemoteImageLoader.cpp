#include "core/RemoteImageLoader.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Statics.h"
#include "engine/Tween.h"
#include "platform/http/HttpClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace game {

namespace http = platform::http;

namespace {

// The request in flight into one target. The ticket tells it from any later request into the same
// target: an answer whose ticket is no longer the target's is one that was superseded.
struct Pending {
    std::uint64_t ticket = 0;
    http::RequestId request = 0;
    http::HttpClient* client = nullptr;
};

// A still picture fading in, so that a picture arriving meanwhile can end it at the opacity it had.
struct Fade {
    engine::Handle<engine::Image> target;
    engine::TweenHandle tween;
    float alpha = 1;
};

// Keyed by the target's address, which is only compared, never followed.
engine::Static<std::map<const void*, Pending>> pendingByTarget;
engine::Static<std::uint64_t> lastTicket{0};
engine::Static<std::map<const void*, Fade>> fadesByTarget;

bool IsSpaceOrControl(unsigned char c) {
    return c <= 0x20 || c == 0x7f;
}

void ReportFailure(const std::string& address, std::string_view reason) {
    engine::Log::Failure("Remote image: \"{}\" is not shown: {}", RemoteImageLoader::ForLog(address), reason);
}

// Cancels the request in flight into key, if any: the caller is about to ask for another picture.
void Supersede(const void* key) {
    auto& pending = *pendingByTarget;
    const auto found = pending.find(key);
    if (found == pending.end())
        return;
    // A client that is no longer the current one may be gone; one that was destroyed drops its
    // requests unanswered, and the ticket keeps any stray answer out.
    if (found->second.client && found->second.client == http::CurrentHttp())
        found->second.client->Cancel(found->second.request);
    pending.erase(found);
}

// Why address may not be fetched, with the address in the reason shortened as the log shows it.
std::string RefusalOf(const std::string& address, const http::HttpRequest& request,
                      const http::HttpOptions& options) {
    if (std::any_of(address.begin(), address.end(), [](char c) { return IsSpaceOrControl(c); }))
        return "the address holds a space or a control character";
    std::string refusal = http::RefusalOf(request, options);
    if (const auto at = refusal.find(address); !address.empty() && at != std::string::npos)
        refusal.replace(at, address.size(), RemoteImageLoader::ForLog(address));
    return refusal;
}

// What a failed answer says, or empty for one that carries a picture the target may show.
std::string FaultOf(const http::HttpResponse& response, bool gifOnly) {
    if (!response.error.empty())
        return response.error;
    if (!response.ok())
        return fmt::format("the server answered with status {}", response.status);
    const auto kind = RemoteImageLoader::KindOf(response.body);
    if (gifOnly && kind != RemoteImageLoader::PictureKind::Gif)
        return "the answer is not a GIF picture";
    if (kind == RemoteImageLoader::PictureKind::None)
        return "the answer is not a picture (PNG, JPEG, GIF or WebP)";
    return {};
}

// Fetches address for target and, when a fitting picture arrives while target lives and the request
// is still the target's latest, calls show with the live target.
template <class T>
void Fetch(engine::Handle<T> target, const std::string& address, bool gifOnly, std::function<void(T&)> show) {
    if (!engine::detail::OnEngineThread()) {
        engine::Log::Error("Remote image: \"{}\" asked for off the main thread; ignored",
                           RemoteImageLoader::ForLog(address));
        return;
    }
    T* live = target.Get();
    if (!live) {
        engine::Log::Warning("Remote image: \"{}\" asked for into a destroyed target; ignored",
                             RemoteImageLoader::ForLog(address));
        return;
    }
    const void* key = live;
    Supersede(key);

    http::HttpRequest request{.method = "GET", .url = address};
    http::HttpOptions options{.timeoutSeconds = RemoteImageLoader::kTimeoutSeconds,
                              .maxResponseBytes = RemoteImageLoader::kMaxBytes,
                              .allowedSchemes = {"http", "https"}};
    if (const std::string refusal = RefusalOf(address, request, options); !refusal.empty()) {
        ReportFailure(address, refusal);
        return;
    }
    http::HttpClient* client = http::CurrentHttp();
    if (!client) {
        ReportFailure(address, "there is no HTTP client");
        return;
    }

    const std::uint64_t ticket = ++*lastTicket;
    // Registered before the send, so that even a client answering at once finds its ticket.
    (*pendingByTarget)[key] = Pending{ticket, 0, client};
    auto onAnswer = [target, key, ticket, address, gifOnly,
                     show = std::move(show)](const http::HttpResponse& response) {
        auto& pending = *pendingByTarget;
        const auto found = pending.find(key);
        if (found == pending.end() || found->second.ticket != ticket)
            return; // superseded by a later request into the same target
        pending.erase(found);
        T* alive = target.Get();
        if (!alive || alive->IsDestroying())
            return;
        if (const std::string fault = FaultOf(response, gifOnly); !fault.empty()) {
            ReportFailure(address, fault);
            return;
        }
        show(*alive);
    };
    const http::RequestId id = client->Send(std::move(request), std::move(options), std::move(onAnswer));
    if (const auto found = pendingByTarget->find(key);
        found != pendingByTarget->end() && found->second.ticket == ticket)
        found->second.request = id;
}

void ShowStill(engine::Image& image, const std::string& address, bool fade) {
    auto& fades = *fadesByTarget;
    std::erase_if(fades, [](const auto& entry) { return !entry.second.tween.IsRunning(); });
    float alpha = image.color.a;
    // A fade still running from an earlier picture ends where it was headed.
    if (const auto found = fades.find(&image); found != fades.end()) {
        if (found->second.target.Get() == &image) {
            found->second.tween.Cancel();
            alpha = found->second.alpha;
            image.color.a = alpha;
        }
        fades.erase(found);
    }
    image.sprite = address;
    if (!fade)
        return;
    const engine::Handle<engine::Image> target(&image);
    image.color.a = 0;
    engine::TweenHandle tween = engine::Engine::Current().tweens().Start(
        &image.gameObject(), RemoteImageLoader::kFadeSeconds,
        engine::TweenMotion{.apply =
                                [target, alpha](float eased) {
                                    if (engine::Image* alive = target.Get())
                                        alive->color.a = alpha * eased;
                                },
                            .finish =
                                [target, alpha] {
                                    if (engine::Image* alive = target.Get())
                                        alive->color.a = alpha;
                                }});
    tween.SetRealTime();
    fades[&image] = Fade{target, tween, alpha};
}

} // namespace

void RemoteImageLoader::Load(engine::Handle<engine::Image> target, const std::string& address, bool fade) {
    Fetch<engine::Image>(std::move(target), address, false,
                         [address, fade](engine::Image& image) { ShowStill(image, address, fade); });
}

void RemoteImageLoader::Play(engine::Handle<engine::AnimatedImage> player, const std::string& address) {
    Fetch<engine::AnimatedImage>(std::move(player), address, true,
                                 [address](engine::AnimatedImage& alive) { alive.Play(address); });
}

RemoteImageLoader::PictureKind RemoteImageLoader::KindOf(std::string_view body) {
    if (body.starts_with("\x89PNG\r\n\x1a\n"))
        return PictureKind::Png;
    if (body.starts_with("\xff\xd8\xff"))
        return PictureKind::Jpeg;
    if (body.starts_with("GIF87a") || body.starts_with("GIF89a"))
        return PictureKind::Gif;
    if (body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WEBP")
        return PictureKind::WebP;
    return PictureKind::None;
}

std::string RemoteImageLoader::ForLog(std::string_view address) {
    std::size_t kept = std::min(address.size(), kMaxLoggedAddress);
    // Never cut inside a UTF-8 sequence.
    while (kept < address.size() && kept > 0 && (static_cast<unsigned char>(address[kept]) & 0xc0) == 0x80)
        --kept;
    std::string shown;
    shown.reserve(kept + 32);
    for (const char c : address.substr(0, kept)) {
        if (IsSpaceOrControl(static_cast<unsigned char>(c)) && c != ' ')
            shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else
            shown += c;
    }
    if (kept < address.size())
        shown += fmt::format("... ({} bytes in all)", address.size());
    return shown;
}

} // namespace game
