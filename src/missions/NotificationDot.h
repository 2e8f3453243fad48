#pragma once

#include <string>

namespace engine {
class Object;
}

namespace game {

// A red notification dot under parent, hidden; the screens that own it switch it on.
engine::Object& MakeNotificationDot(engine::Object& parent, std::string name);

} // namespace game
