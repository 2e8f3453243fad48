#pragma once

namespace engine {

// The app as the platform sees it (to be completed).
class Application {};

} // namespace engine
