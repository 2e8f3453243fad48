#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// The transfer-potion label; it listens to the player's currencies while enabled but writes nothing yet.
class TrasnferPotionCounter : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/TrasnferPotionCounter";

    engine::Handle<engine::Text> transferPotionKey;
    int _transferPotion = 0;

    void Start() override;
    void OnDisable() override;
    void UpdateTransferPotiontext() {}

    static TrasnferPotionCounter& Build(engine::Object& root);

private:
    engine::EventToken currencyToken_;
};

} // namespace game
