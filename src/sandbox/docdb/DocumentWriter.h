#pragma once

#include "engine/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace sandbox {

// The one way the sandbox's backend functions and game server write the shared documents (item stocks,
// guilds, the world boss). A document is an object of fields under an id in a collection. The
// composition root hands the store to SandboxBackend; a function reaches it through its FunctionContext
// (inside the call's transaction, see DocumentTransaction) and the game server through the backend.
// Main thread only.
class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;

    // The document's fields; none when there is no such document.
    virtual std::optional<engine::Json> Read(const std::string& collection, const std::string& id) = 0;
    // The ids of the collection's documents, in the order they were first written.
    virtual std::vector<std::string> Ids(const std::string& collection) = 0;
    // Writes the document whole, making it when it is absent.
    virtual bool Set(const std::string& collection, const std::string& id, const engine::Json& fields) = 0;
    // Writes the given fields into the document (objects merged member by member, anything else
    // replaced), making the document when it is absent.
    virtual bool Merge(const std::string& collection, const std::string& id, const engine::Json& fields) = 0;
    // False when there is no such document.
    virtual bool Delete(const std::string& collection, const std::string& id) = 0;
};

// Whether a write may go to collection/id: both not empty, no '/' in the id, the fields an object.
// A refused write is logged as an error naming operation ("set", "merge", "delete").
bool ValidDocumentWrite(const std::string& collection, const std::string& id, const engine::Json& fields,
                        const char* operation);

// fields merged into target the way Merge writes them.
void MergeDocumentFields(engine::Json& target, const engine::Json& fields);

} // namespace sandbox
