#pragma once

#include "engine/Behaviour.h"
#include "engine/Vector.h"

#include <memory>
#include <string>

namespace engine {

class Material;
struct Sprite;

// A picture on screen, known by its sprite name. A Filled image shows fillAmount of itself (a bar).
class Image : public Behaviour {
public:
    enum class Type { Simple, Filled };

    std::string sprite;
    // A sprite made at run time (a QR code), drawn instead of the named one while set.
    std::shared_ptr<const Sprite> runtimeSprite;
    Color color;
    Type type = Type::Simple;
    float fillAmount = 1;
    // Takes taps, so it hides what lies behind it from them.
    bool raycastTarget = true;
    // A panel backdrop over the whole screen: with raycastTarget, nothing drawn behind it can be tapped.
    bool fullScreen = false;
    // Named with its sprite on the text front end (a portrait, an emote), where pictures are not drawn.
    bool described = false;
    // The material it is drawn with; none draws with the interface's default.
    std::shared_ptr<Material> material;

    // Clamped to 0..1 (NaN counts as 0).
    void SetFillAmount(float amount);
};

} // namespace engine
