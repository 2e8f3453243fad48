#pragma once
#include "engine/Handle.h"
#include <string>
namespace engine { class Image; class AnimatedImage; }
namespace game {
class RemoteImageLoader {
public:
    static void Load(engine::Handle<engine::Image> target, const std::string& address, bool fade = false);
    static void Play(engine::Handle<engine::AnimatedImage> player, const std::string& address);
};
} // namespace game
