#pragma once

#include "sandbox/backend/FunctionContext.h"

#include <map>
#include <string>
#include <string_view>

namespace sandbox {

// Named handlers of one kind (legacy scripts, or hosted functions). A later registration under a name
// replaces the earlier one. Owned by SandboxBackend; main thread only.
class FunctionRegistry {
public:
    void Register(std::string name, FunctionHandler handler);
    // Null for a name nobody registered.
    const FunctionHandler* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }

private:
    std::map<std::string, FunctionHandler, std::less<>> handlers_;
};

} // namespace sandbox
