/*
 * Saves a player's battle formation after checking it against the heroes he owns. SaveFormation
 * tells unreadable input, a script error, from a readable but impossible formation, a refusal, and
 * writes only after every name has passed.
 */
#include "sandbox/backend/FormationFunctions.h"

#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sandbox {

namespace {

constexpr const char* kInvalidArgument = "InvalidArgument";

FunctionOutcome BadArgument(const std::string& why) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(kSaveFormation) + ": " + why);
}

FunctionOutcome InvalidFormation(const std::string& why) {
    return ResponseRefusal(std::string(kInvalidFormation) + ": " + why);
}

FunctionOutcome SaveFormation(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return BadArgument(record.error());
    auto names = engine::JsonHelper::FromJson<std::string>(engine::DumpJson(*record));
    if (!names)
        return BadArgument(names.error());
    // Tested apart from the parse, so a missing list cannot pass for an empty formation and
    // overwrite the saved one.
    if (!record->contains(engine::JsonHelper::kItemsKey))
        return BadArgument("the record has no \"Items\"");
    if (names->size() > kFormationSlots)
        return InvalidFormation("a formation has at most " + std::to_string(kFormationSlots) +
                                " heroes, not " + std::to_string(names->size()));
    const auto owned = context.store.GetCharacters(context.playFabId);
    for (auto name = names->begin(); name != names->end(); ++name) {
        // Skipped before both checks, so several slots may be empty.
        if (name->empty())
            continue;
        const bool isOwned = std::ranges::any_of(owned, [&](const platform::backend::CharacterResult& hero) {
            return hero.CharacterName == *name;
        });
        if (!isOwned)
            return InvalidFormation("you have no hero named \"" + *name + "\"");
        // Searches only the names before this one; finding none returns the current position. In
        // "A", "", "A" the third entry finds the first and is refused.
        if (std::find(names->begin(), name, *name) != name)
            return InvalidFormation("\"" + *name + "\" stands twice in the formation");
    }
    // Writes the list as parsed, so other fields of the request are not stored and empty slots
    // keep their places.
    context.store.SetData(context.playFabId, DataKind::ReadOnly, kFormationDataKey,
                          engine::JsonHelper::ToJson(*names), "Private", context.now);
    return FunctionOutcome::Value(true);
}

} // namespace

void RegisterFormationFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kSaveFormation), &SaveFormation);
}

} // namespace sandbox
