#pragma once
#include <string>
namespace game {
class PackagesController {
public:
    static void UpdatePackage(const std::string&) {}
};
} // namespace game
