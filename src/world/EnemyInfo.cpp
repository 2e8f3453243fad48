/*
 * Adds the row component to an object and points its handles at a new icon and four empty texts,
 * so that code filling the row need not search for them by name.
 */
#include "world/EnemyInfo.h"

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void EnemyInfo::BuildTemplate(engine::Object& root) {
    auto& row = root.AddComponent<EnemyInfo>();
    auto& picture = engine::MakeImage(root, "Icon", "");
    picture.described = true;
    row.icon = &picture;
    row.level = &engine::MakeText(root, "Level", "");
    row.attack = &engine::MakeText(root, "Attack", "");
    row.hp = &engine::MakeText(root, "Hp", "");
    row.def = &engine::MakeText(root, "Defence", "");
}

} // namespace game
