/*
 * Gives the transaction and the store one check and one merge rule, so what a call reads back
 * follows the same rules as what is stored.
 */
#include "sandbox/docdb/DocumentWriter.h"

#include "engine/Log.h"

namespace sandbox {

using engine::Json;

bool ValidDocumentWrite(const std::string& collection, const std::string& id, const Json& fields,
                        const char* operation) {
    if (collection.empty() || id.empty() || id.find('/') != std::string::npos) {
        engine::Log::Error(
            "Document store: {} refused: collection \"{}\", document \"{}\" is not a valid path", operation,
            collection, id);
        return false;
    }
    if (!fields.is_object()) {
        engine::Log::Error("Document store: {} of {}/{} refused: the fields must be an object, not {}",
                           operation, collection, id, fields.type_name());
        return false;
    }
    return true;
}

// Member by member into objects, as a merge write of the hosted database does; anything else replaces.
void MergeDocumentFields(Json& target, const Json& fields) {
    // With target {a:1, b:{x:1, y:2}} and fields {b:{y:3}} the result is {a:1, b:{x:1, y:3}}: b is
    // an object on both sides, so the call repeats inside it and x stays. A null or an array
    // replaces the old value.
    for (const auto& [key, value] : fields.items()) {
        auto found = target.find(key);
        if (found != target.end() && found->is_object() && value.is_object())
            MergeDocumentFields(*found, value);
        else
            target[key] = value;
    }
}

} // namespace sandbox
