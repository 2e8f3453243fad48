#pragma once

#include "platform/backend/BackendTypes.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

// The refusals of the sandbox backend, each with its one numeric code. The codes live only in the table
// of ErrorTable.cpp, so a name and its code can never disagree between two operations. Constant data:
// safe from any thread; a Refusal is a plain value its caller owns.
enum class ErrorName {
    ConnectionError, // the transport's own failure (BackendError::kConnectionError)
    InternalServerError,
    InvalidParams,
    AccountNotFound,
    InvalidUsernameOrPassword,
    InvalidEmailOrPassword,
    EmailAddressNotAvailable,
    UsernameNotAvailable,
    AccountAlreadyLinked,
    LinkedAccountAlreadyClaimed,
    InvalidIdentityToken,
    NotAuthenticated,
    NotImplemented,
    CloudScriptNotFound,
    ItemNotFound,           // no such item in the catalogue
    ItemNotOwned,           // the player has no such item instance
    NoRemainingUses,        // more uses asked for than the instance has left
    StoreNotFound,          // no such store in that catalogue
    InvalidVirtualCurrency, // a currency code the title does not have
    InsufficientFunds,      // the balance would go below zero
    CharacterNotFound,      // no such character of the player
    NameNotAvailable,       // another player already shows that display name
    DataLengthExceeded,     // a value, or a player's data as a whole, past its cap (DataLimits.h)
    AccountLocked,          // too many wrong passwords in a row; the account waits (LoginLockout.h)
    GroupNotFound,          // no group of that name or key
    GroupRequestRefused,    // a group operation the caller may not make, or one the group cannot take
};

struct ErrorEntry {
    ErrorName name;
    int code;
    std::string_view text; // the name as the reply carries it
};

// Every entry, in the order of ErrorName.
std::span<const ErrorEntry> ErrorEntries();
const ErrorEntry& Entry(ErrorName name);

using ErrorDetails = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The refusal with its table code and name.
platform::backend::BackendError Refusal(ErrorName name, std::string message, ErrorDetails details = {});

} // namespace sandbox
