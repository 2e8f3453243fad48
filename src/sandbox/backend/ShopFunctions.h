#pragma once

#include <chrono>
#include <string_view>

namespace sandbox {

class SandboxBackend;

// The cloud code the shops and the login's party step call (the wallet's scripts: WalletFunctions.h).
//
// "UnlockPackage" (hosted function; a package name as a text) unlocks a hot-deal package for the
//   player, once: the name must be an item of the catalogue "Hot Deals". The package joins the
//   read-only data "CurrentPackages" ({"Items":[{packageName, expiryDate}]}, the end kPackageLifetime
//   from now in the invariant date form, UTC; packages already past their end are dropped from it), and
//   the internal data keeps kUnlockedPackagePrefix + name so it is never unlocked twice. Answers the
//   JSON text of a protocol::ResponseBody: {error false}, or error true with kUnknownPackage or
//   kPackageAlreadyUnlocked, changing nothing. An argument that is not a text is a script error.
// "ConvertParty" (hosted function, no argument) answers {error false}: the sandbox's heroes are kept in
//   the current form already, so there is nothing to convert.
constexpr std::string_view kUnlockPackage = "UnlockPackage";
constexpr std::string_view kConvertParty = "ConvertParty";

constexpr std::string_view kHotDealsCatalog = "Hot Deals";
constexpr std::string_view kCurrentPackagesKey = "CurrentPackages";
constexpr std::string_view kUnlockedPackagePrefix = "UnlockedPackage.";
constexpr std::chrono::hours kPackageLifetime{72};
constexpr std::string_view kUnknownPackage = "This package does not exist";
constexpr std::string_view kPackageAlreadyUnlocked = "This package has already been unlocked";

void RegisterShopFunctions(SandboxBackend& backend);

} // namespace sandbox
