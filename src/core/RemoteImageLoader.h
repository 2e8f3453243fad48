#pragma once

#include "engine/AnimatedImage.h"
#include "engine/Handle.h"
#include "engine/Image.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// Shows pictures that live at an address rather than in the sprite catalogue: the portraits players
// choose for themselves. The address comes from another player, so it is treated as hostile: only http
// and https, a plain GET with no body and no headers of the caller's, kMaxBytes at most, kTimeoutSeconds
// at most, and the answer must carry a picture's signature. Any failure logs an error naming the address
// and leaves the target as it was (its default picture).
//
// The engine knows pictures by name, so a picture that arrives whole is shown by naming it with its
// address. A target destroyed before the answer is left alone; a second call into the same target
// supersedes the first, whose request is cancelled and whose answer, should it still come, is ignored.
//
// Main thread only: the pending requests are static state, and the HTTP client answers on the main
// thread from the engine's per-frame poller.
class RemoteImageLoader {
public:
    static constexpr std::size_t kMaxBytes = 2 * 1024 * 1024;
    static constexpr double kTimeoutSeconds = 10;
    // Length of the fade-in of a still picture loaded with fade, in real time.
    static constexpr double kFadeSeconds = 0.25;
    // Addresses longer than this are cut in the log.
    static constexpr std::size_t kMaxLoggedAddress = 200;

    enum class PictureKind { None, Png, Jpeg, Gif, WebP };

    // Fetches the picture at address (PNG, JPEG, GIF or WebP) and shows it in target; with fade it
    // appears from transparent to the image's own opacity over kFadeSeconds.
    static void Load(engine::Handle<engine::Image> target, const std::string& address, bool fade = false);
    // Fetches the GIF at address and plays it in player.
    static void Play(engine::Handle<engine::AnimatedImage> player, const std::string& address);

    // What picture a body holds, by its leading signature bytes.
    static PictureKind KindOf(std::string_view body);
    // The address as a log line shows it: control characters escaped, cut after kMaxLoggedAddress.
    static std::string ForLog(std::string_view address);
};

} // namespace game
