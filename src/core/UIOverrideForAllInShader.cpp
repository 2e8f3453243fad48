/*
 * Gives an interface image its own material and pushes the public fields into it. Awake makes the
 * material and hands it to the image. Update then writes the keywords and values every frame, so a
 * changed field needs no notification.
 */
#include "core/UIOverrideForAllInShader.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

void UIOverrideForAllInShader::Awake() {
    material_ = defaultMaterial ? std::make_shared<engine::Material>(*defaultMaterial)
                                : std::make_shared<engine::Material>(kSpriteShader);
    image_ = gameObject().GetComponent<engine::Image>();
    // Without an image the material still exists, so Update can write to it without a null check.
    if (engine::Image* image = image_.Get())
        image->material = material_;
    else
        engine::Log::Warning("UIOverrideForAllInShader on {}: no image to draw with its material",
                             gameObject().name());
    material_->EnableKeyword(kShadowOn);
}

void UIOverrideForAllInShader::Update() {
    if (enableShine)
        material_->EnableKeyword(kShineOn);
    else
        material_->DisableKeyword(kShineOn);
    if (enableColorRamp)
        material_->EnableKeyword(kColorRampOn);
    else
        material_->DisableKeyword(kColorRampOn);
    material_->SetColor(kShineColor, shineColor);
    material_->SetFloat(kShineLocation, shineLocation);
    material_->SetFloat(kShineRotate, shineRotation);
    material_->SetFloat(kShineWidth, shineWidth);
    material_->SetFloat(kShineGlow, shineGlow);
    material_->SetFloat(kColorRampLuminosity, colorRampLuminosity);
}

UIOverrideForAllInShader& UIOverrideForAllInShader::Build(engine::Object& root) {
    // Awake looks for the image only once, so the image is added before the override.
    root.AddComponent<engine::Image>().sprite = "Shine";
    return root.AddComponent<UIOverrideForAllInShader>();
}

} // namespace game
