#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Vector.h"

#include <memory>

namespace engine {
class Image;
class Material;
class Object;
} // namespace engine

namespace game {

// Drives the sprite shader of one interface image from fields the scene (or an animation) sets: a
// moving shine and a colour ramp. The image gets a copy of the shared material so that animating one
// image leaves every other image with the same material alone.
class UIOverrideForAllInShader : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/UIOverrideForAllInShader";
    // The interface sprite shader, its switches and properties.
    static constexpr const char* kSpriteShader = "AllIn1SpriteShader";
    static constexpr const char* kShadowOn = "SHADOW_ON";
    static constexpr const char* kShineOn = "SHINE_ON";
    static constexpr const char* kColorRampOn = "COLORRAMP_ON";
    static constexpr const char* kShineColor = "_ShineColor";
    static constexpr const char* kShineLocation = "_ShineLocation";
    static constexpr const char* kShineRotate = "_ShineRotate";
    static constexpr const char* kShineWidth = "_ShineWidth";
    static constexpr const char* kShineGlow = "_ShineGlow";
    static constexpr const char* kColorRampLuminosity = "_ColorRampLuminosity";

    // Null: a fresh material of the sprite shader.
    std::shared_ptr<engine::Material> defaultMaterial;
    bool enableShine = false;
    bool enableColorRamp = false;
    engine::Color shineColor = engine::Color::White();
    float shineLocation = 0.5f;
    float shineRotation = 0;
    float shineWidth = 0.1f;
    float shineGlow = 1;
    float colorRampLuminosity = 0;

    void Awake() override;
    void Update() override;

    const std::shared_ptr<engine::Material>& material() const { return material_; }

    // An image with this override on it.
    static UIOverrideForAllInShader& Build(engine::Object& root);

private:
    std::shared_ptr<engine::Material> material_;
    engine::Handle<engine::Image> image_;
};

} // namespace game
