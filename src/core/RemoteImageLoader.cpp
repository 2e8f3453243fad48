#include "core/RemoteImageLoader.h"
namespace game {
void RemoteImageLoader::Load(engine::Handle<engine::Image>, const std::string&, bool) {}
void RemoteImageLoader::Play(engine::Handle<engine::AnimatedImage>, const std::string&) {}
} // namespace game
