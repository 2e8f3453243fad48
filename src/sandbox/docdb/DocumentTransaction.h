#pragma once

#include "sandbox/docdb/DocumentWriter.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// The documents as one backend call sees them: its writes are kept here, in order, and reads see them
// over the target's documents. Commit hands them to the target in the order they were made; a
// transaction that is destroyed without Commit (the call was refused by a script error, or its store
// failed) leaves the target as it was. Holds a reference to the target, which must outlive it; one call
// only, main thread only.
class DocumentTransaction final : public DocumentWriter {
public:
    explicit DocumentTransaction(DocumentWriter& target) : target_(target) {}
    DocumentTransaction(const DocumentTransaction&) = delete;
    DocumentTransaction& operator=(const DocumentTransaction&) = delete;

    std::optional<engine::Json> Read(const std::string& collection, const std::string& id) override;
    std::vector<std::string> Ids(const std::string& collection) override;
    bool Set(const std::string& collection, const std::string& id, const engine::Json& fields) override;
    bool Merge(const std::string& collection, const std::string& id, const engine::Json& fields) override;
    bool Delete(const std::string& collection, const std::string& id) override;

    // Writes kept and not yet committed.
    std::size_t pending() const { return writes_.size(); }
    // Applies the kept writes to the target; false when one of them was refused there (the ones before
    // it stay applied). Nothing is kept afterwards.
    bool Commit();

private:
    enum class Operation { Set, Merge, Delete };
    struct Write {
        Operation operation;
        std::string collection;
        std::string id;
        engine::Json fields;
    };
    using Key = std::pair<std::string, std::string>;

    DocumentWriter& target_;
    std::vector<Write> writes_;
    // Each written document as it stands after the kept writes; none: deleted.
    std::map<Key, std::optional<engine::Json>> staged_;
};

} // namespace sandbox
