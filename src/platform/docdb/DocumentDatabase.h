#pragma once

#include "engine/Event.h"
#include "engine/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::docdb {

// One document of a collection: its id and its fields.
struct DocumentSnapshot {
    std::string id;
    engine::Json data = engine::Json::object();

    // The field as a 32-bit integer; none when absent or not a whole number in range.
    std::optional<std::int32_t> GetInt(const std::string& field) const;
    const engine::Json* Field(const std::string& field) const;
};

// A whole collection at one moment: every document in the order the database delivers them.
struct QuerySnapshot {
    std::string collection;
    std::vector<DocumentSnapshot> documents;
};

using SnapshotListener = std::function<void(const QuerySnapshot&)>;

// The realtime document database. A listener receives the collection's snapshot soon after it starts
// listening and again after every change, always later on the main thread (never inside the call).
// The implementation used by a run and by tests is sandbox::LocalDocumentStore.
class DocumentDatabase {
public:
    virtual ~DocumentDatabase() = default;

    virtual engine::EventToken Listen(const std::string& collection, SnapshotListener listener) = 0;
    virtual void StopListening(const std::string& collection, engine::EventToken token) = 0;
};

// The document database of the current run (set by the composition root; null when none).
DocumentDatabase* CurrentDocumentDatabase();
void SetCurrentDocumentDatabase(DocumentDatabase* database);

} // namespace platform::docdb
