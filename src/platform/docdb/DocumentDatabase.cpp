/*
 * Holds the run's current document database and reads single fields out of a snapshot, giving null
 * or none where the data does not fit.
 */
#include "platform/docdb/DocumentDatabase.h"

#include "engine/Statics.h"

#include <limits>

namespace platform::docdb {

namespace {
engine::Static<DocumentDatabase*> current{nullptr};
}

DocumentDatabase* CurrentDocumentDatabase() { return *current; }

void SetCurrentDocumentDatabase(DocumentDatabase* database) { *current = database; }

const engine::Json* DocumentSnapshot::Field(const std::string& field) const {
    if (!data.is_object())
        return nullptr;
    auto found = data.find(field);
    return found == data.end() ? nullptr : &*found;
}

std::optional<std::int32_t> DocumentSnapshot::GetInt(const std::string& field) const {
    const engine::Json* value = Field(field);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // Read as 64 bits first, so that 3000000000 is seen to pass the 32-bit maximum of 2147483647
    // and gives none instead of wrapping.
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

} // namespace platform::docdb
