#pragma once

#include "engine/Handle.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One reward cell of a pass track: its picture, amount, button and claimed mark. A plain holder of the
// scene's references.
struct BattlePassViewObject {
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> amount;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Object> claimedMark;
    std::string claimedSprite;
    engine::Handle<engine::Image> background;

    // Shows the background, and when claimed the claimed mark and the claimed background.
    void IsClaimed(bool claimed) const;

    // The cell's widgets under parent, named name.
    static BattlePassViewObject Build(engine::Object& parent, std::string name);
};

// A bar style of a pass: the first tier's (endPoint false) and the last tier's (endPoint true).
struct BattlePassBars {
    bool endPoint = false;
    std::string emptyBar;
    std::string fillBar;

    // The bar sprites of the first tier (end false) or the last (end true) onto the two images: the
    // first set of that kind; none leaves them as they are.
    static void Apply(const std::vector<BattlePassBars>& sets, bool end,
                      const engine::Handle<engine::Image>& empty, const engine::Handle<engine::Image>& fill);
};

} // namespace game
