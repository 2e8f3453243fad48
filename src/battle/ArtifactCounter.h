#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// Holds the scene's artifact labels for whoever writes them.
class ArtifactCounter : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/ArtifactCounter";

    engine::Handle<engine::Text> redText;
    engine::Handle<engine::Text> purpleText;
    engine::Handle<engine::Text> magicBooksText;

    void Start() override;

    static ArtifactCounter& Build(engine::Object& root);
};

} // namespace game
