/*
 * Makes a "RedDot" image under the parent and switches its object off before returning it, so
 * callers decide when it appears.
 */
#include "missions/NotificationDot.h"

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

engine::Object& MakeNotificationDot(engine::Object& parent, std::string name) {
    engine::Image& dot = engine::MakeImage(parent, std::move(name), "RedDot");
    dot.described = true;
    dot.gameObject().SetActive(false);
    return dot.gameObject();
}

} // namespace game
