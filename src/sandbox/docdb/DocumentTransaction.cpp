/*
 * Holds back one call's document writes and answers reads as if they had already been made. Each
 * accepted write goes to two places: writes_, the list that Commit replays, and staged_, the
 * resulting document by collection and id, which Read and Ids lay over the target. The two must
 * change together, or the call would read something Commit does not write.
 */
#include "sandbox/docdb/DocumentTransaction.h"

#include <algorithm>

namespace sandbox {

using engine::Json;

std::optional<Json> DocumentTransaction::Read(const std::string& collection, const std::string& id) {
    // A staged deletion is found too and answers none, so the target's copy stays hidden.
    if (const auto found = staged_.find(Key{collection, id}); found != staged_.end())
        return found->second;
    return target_.Read(collection, id);
}

std::vector<std::string> DocumentTransaction::Ids(const std::string& collection) {
    std::vector<std::string> ids = target_.Ids(collection);
    for (const auto& [key, fields] : staged_) {
        if (key.first != collection)
            continue;
        const auto at = std::find(ids.begin(), ids.end(), key.second);
        if (!fields && at != ids.end())
            ids.erase(at);
        else if (fields && at == ids.end())
            ids.push_back(key.second);
    }
    return ids;
}

bool DocumentTransaction::Set(const std::string& collection, const std::string& id, const Json& fields) {
    if (!ValidDocumentWrite(collection, id, fields, "set"))
        return false;
    staged_[Key{collection, id}] = fields;
    writes_.push_back(Write{Operation::Set, collection, id, fields});
    return true;
}

bool DocumentTransaction::Merge(const std::string& collection, const std::string& id, const Json& fields) {
    if (!ValidDocumentWrite(collection, id, fields, "merge"))
        return false;
    // The merge is worked out here just so that later reads show it. The kept write holds the bare
    // fields, and the target merges them again into what it holds at Commit.
    Json merged = Read(collection, id).value_or(Json::object());
    MergeDocumentFields(merged, fields);
    staged_[Key{collection, id}] = std::move(merged);
    writes_.push_back(Write{Operation::Merge, collection, id, fields});
    return true;
}

bool DocumentTransaction::Delete(const std::string& collection, const std::string& id) {
    if (!Read(collection, id))
        return false;
    staged_[Key{collection, id}] = std::nullopt;
    writes_.push_back(Write{Operation::Delete, collection, id, Json::object()});
    return true;
}

bool DocumentTransaction::Commit() {
    std::vector<Write> writes = std::move(writes_);
    writes_.clear();
    staged_.clear();
    bool all = true;
    for (const Write& write : writes) {
        switch (write.operation) {
        case Operation::Set:
            // The target is called before all is tested: with the operands swapped, one refused
            // write would skip the rest.
            all = target_.Set(write.collection, write.id, write.fields) && all;
            break;
        case Operation::Merge:
            all = target_.Merge(write.collection, write.id, write.fields) && all;
            break;
        case Operation::Delete:
            all = target_.Delete(write.collection, write.id) && all;
            break;
        }
    }
    return all;
}

} // namespace sandbox
