/*
 * Holds the code and reply text of each refusal in one constant array and builds BackendError
 * values from it. The array is indexed by the numeric value of ErrorName, so lookup needs no
 * search but depends on the rows standing in enum order, which is checked at compile time. Refusal
 * goes through Entry, so an operation names the error and supplies just the message and details.
 */
#include "sandbox/backend/ErrorTable.h"

#include <array>
#include <cstddef>

namespace sandbox {

namespace {

// One code per name, fixed here and nowhere else; the transport failure keeps the seam's own code, so
// BackendError::transport() holds for it and for nothing the service itself answers.
constexpr std::array kEntries = {
    ErrorEntry{ErrorName::ConnectionError, platform::backend::BackendError::kConnectionError,
               "ConnectionError"},
    ErrorEntry{ErrorName::InternalServerError, 1110, "InternalServerError"},
    ErrorEntry{ErrorName::InvalidParams, 1000, "InvalidParams"},
    ErrorEntry{ErrorName::AccountNotFound, 1001, "AccountNotFound"},
    ErrorEntry{ErrorName::InvalidUsernameOrPassword, 1003, "InvalidUsernameOrPassword"},
    ErrorEntry{ErrorName::InvalidEmailOrPassword, 1142, "InvalidEmailOrPassword"},
    ErrorEntry{ErrorName::EmailAddressNotAvailable, 1006, "EmailAddressNotAvailable"},
    ErrorEntry{ErrorName::UsernameNotAvailable, 1009, "UsernameNotAvailable"},
    ErrorEntry{ErrorName::AccountAlreadyLinked, 1011, "AccountAlreadyLinked"},
    ErrorEntry{ErrorName::LinkedAccountAlreadyClaimed, 1012, "LinkedAccountAlreadyClaimed"},
    ErrorEntry{ErrorName::InvalidIdentityToken, 1232, "InvalidIdentityToken"},
    ErrorEntry{ErrorName::NotAuthenticated, 1074, "NotAuthenticated"},
    ErrorEntry{ErrorName::NotImplemented, 1215, "NotImplemented"},
    ErrorEntry{ErrorName::CloudScriptNotFound, 1133, "CloudScriptNotFound"},
    ErrorEntry{ErrorName::ItemNotFound, 1047, "ItemNotFound"},
    ErrorEntry{ErrorName::ItemNotOwned, 1048, "ItemNotOwned"},
    ErrorEntry{ErrorName::NoRemainingUses, 1049, "NoRemainingUses"},
    ErrorEntry{ErrorName::StoreNotFound, 1093, "StoreNotFound"},
    ErrorEntry{ErrorName::InvalidVirtualCurrency, 1058, "InvalidVirtualCurrency"},
    ErrorEntry{ErrorName::InsufficientFunds, 1059, "InsufficientFunds"},
    ErrorEntry{ErrorName::CharacterNotFound, 1040, "CharacterNotFound"},
    ErrorEntry{ErrorName::NameNotAvailable, 1068, "NameNotAvailable"},
    ErrorEntry{ErrorName::DataLengthExceeded, 1128, "DataLengthExceeded"},
    ErrorEntry{ErrorName::AccountLocked, 1300, "AccountLocked"},
    ErrorEntry{ErrorName::GroupNotFound, 1384, "GroupNotFound"},
    ErrorEntry{ErrorName::GroupRequestRefused, 1385, "GroupRequestRefused"},
};

// Compares each row's name with its position. InternalServerError has the value 1 and must be the
// second row; swapped with InvalidParams, which is 2, the loop answers false at i = 1.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        if (static_cast<std::size_t>(kEntries[i].name) != i)
            return false;
    return true;
}
// A new ErrorName needs its row at the same place as in the enum. A row inserted elsewhere stops
// the build here instead of giving later names their neighbour's code.
static_assert(InEnumOrder(), "the error table must list every ErrorName in its declared order");

} // namespace

// The span looks into constant data that lasts for the whole program, so callers may keep it.
std::span<const ErrorEntry> ErrorEntries() {
    return kEntries;
}

// AccountNotFound, for example, has the value 3 and so picks the fourth row, code 1001. The index
// is not range-checked: name must be a declared enumerator, not a number cast to ErrorName.
const ErrorEntry& Entry(ErrorName name) {
    return kEntries[static_cast<std::size_t>(name)];
}

// The text is copied out of the table and the message and details are moved in, so the result owns
// all its strings.
platform::backend::BackendError Refusal(ErrorName name, std::string message, ErrorDetails details) {
    const ErrorEntry& entry = Entry(name);
    return platform::backend::BackendError{entry.code, std::string(entry.text), std::move(message),
                                           std::move(details)};
}

} // namespace sandbox
