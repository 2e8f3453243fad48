/*
 * Holds the run's backend client pointer without owning it, and builds connection errors and the
 * text of an error's details.
 */
#include "platform/backend/BackendClient.h"

#include "engine/Statics.h"

namespace platform::backend {

namespace {
engine::Static<BackendClient*> current{nullptr};
}

BackendClient* CurrentBackend() {
    return *current;
}

void SetCurrentBackend(BackendClient* client) {
    *current = client;
}

std::string BackendError::DetailsText() const {
    std::string text;
    for (const auto& [field, reasons] : details) {
        // Separates fields, not reasons: A with x and y, then B with z, gives "A: x y; B: z".
        if (!text.empty())
            text += "; ";
        text += field + ":";
        for (const std::string& reason : reasons)
            text += " " + reason;
    }
    return text;
}

// Sets the code that transport() tests and leaves details empty, so DetailsText() returns an empty
// text.
BackendError BackendError::Connection(std::string message) {
    return BackendError{kConnectionError, "ConnectionError", std::move(message), {}};
}

} // namespace platform::backend
