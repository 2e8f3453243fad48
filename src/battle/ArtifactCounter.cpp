/*
 * Build creates three labels showing "0", and Start later finds them by object name and keeps
 * handles to them.
 */
#include "battle/ArtifactCounter.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

namespace {
engine::Text* LabelNamed(const char* name) {
    engine::Object* object = engine::Engine::Current().scenes().FindObject(name);
    return object ? object->GetComponent<engine::Text>() : nullptr;
}
} // namespace

// The names must match those in Build; a label that is not found leaves its handle empty.
void ArtifactCounter::Start() {
    redText = LabelNamed("RedText");
    purpleText = LabelNamed("PurpleText");
    magicBooksText = LabelNamed("MagicBookText");
}

ArtifactCounter& ArtifactCounter::Build(engine::Object& root) {
    for (const char* name : {"RedText", "PurpleText", "MagicBookText"})
        engine::MakeText(root, name, "0");
    return root.AddComponent<ArtifactCounter>();
}

} // namespace game
