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
//   read it, and answers true. More than kFormationSlots entries, a name that is not one of the player's
//   heroes or a hero named twice is refused with the JSON text of a protocol::ResponseBody {error true,
//   errorMessage: kInvalidFormation, ": " and why}; an argument that is not such a record (bad JSON, no
//   "Items" array, an entry that is not a text) is a script error. Neither writes anything. The client
//   raises its formation-saved event only for true.
constexpr std::string_view kSaveFormation = "SaveFormation";
constexpr std::string_view kFormationDataKey = "Formation";
constexpr std::size_t kFormationSlots = 3;
constexpr std::string_view kInvalidFormation = "This formation cannot be saved";

void RegisterFormationFunctions(SandboxBackend& backend);

} // namespace sandbox
