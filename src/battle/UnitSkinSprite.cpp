/*
 * Looks a skin up by its id and gives its picture to the live renderers; an unknown id empties
 * both the pictures and the worn skin instead of falling back to another skin.
 */
#include "battle/UnitSkinSprite.h"

#include "engine/Renderers.h"

#include <algorithm>

namespace game {

void UnitSkinSprite::WearSkin(std::string skinId) {
    auto found = std::find_if(spriteSkins.begin(), spriteSkins.end(),
                              [&](const SpriteSkin& skin) { return skin.skinId == skinId; });
    const std::string sprite = found != spriteSkins.end() ? found->sprite : std::string();
    for (const auto& renderer : spriteRenderers)
        if (engine::SpriteRenderer* target = renderer.Get())
            target->sprite = sprite;
    wornSkin = found != spriteSkins.end() ? found->skinId : std::string();
}

} // namespace game
