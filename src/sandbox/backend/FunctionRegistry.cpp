/*
 * Keeps handlers by name, where the last registration wins.
 */
#include "sandbox/backend/FunctionRegistry.h"

#include <utility>

namespace sandbox {

void FunctionRegistry::Register(std::string name, FunctionHandler handler) {
    handlers_.insert_or_assign(std::move(name), std::move(handler));
}

const FunctionHandler* FunctionRegistry::Find(std::string_view name) const {
    const auto found = handlers_.find(name);
    // An empty handler counts as unregistered, so a pointer returned here can be called.
    return found == handlers_.end() || !found->second ? nullptr : &found->second;
}

} // namespace sandbox
