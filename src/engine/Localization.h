#pragma once

namespace engine {

class Resources;

// Term-to-text tables by language (to be completed).
class Localization {
public:
    explicit Localization(Resources& resources) : resources_(resources) {}

private:
    Resources& resources_;
};

} // namespace engine
