#pragma once

#include <cstddef>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The cloud code of the battle formation.
//
// "SaveFormation" (legacy script; the JSON text of {"Items":[...]} with up to kFormationSlots hero
//   names, an empty text for an empty slot; the record itself is taken too) writes that array, in the
//   same wrapper, to the player's read-only data "Formation", where the hero roster and the game server
//   read it, and answers true. It refuses with a script error, writing nothing: an argument that is not
//   such a record (bad JSON, no "Items" array, an entry that is not a text), more than kFormationSlots
//   entries, a name that is not one of the player's heroes, or a hero named twice. The client raises
//   its formation-saved event only on a result, so a refusal must not carry one.
constexpr std::string_view kSaveFormation = "SaveFormation";
constexpr std::string_view kFormationDataKey = "Formation";
constexpr std::size_t kFormationSlots = 3;

void RegisterFormationFunctions(SandboxBackend& backend);

} // namespace sandbox
