#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

// A loaded scene: a name and its root objects, which it owns.
class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    // Tells apart two loaded copies of one scene.
    std::uint64_t id() const { return id_; }
    bool isLoaded() const { return loaded_; }
    // The scene that holds objects kept across whole-scene loads; it is never active.
    bool isPersistent() const { return persistent_; }

    Object& CreateObject(std::string name);
    std::size_t rootCount() const { return roots_.size(); }
    Object& root(std::size_t index) const { return *roots_.at(index); }
    Object* FindRoot(std::string_view name) const;

private:
    friend class Object;
    friend class SceneManager;
    friend class Lifecycle;
    friend void DontDestroyOnLoad(Object& object);
    Scene(std::string name, std::uint64_t id, bool persistent);

    std::unique_ptr<Object> TakeRoot(Object& object);

    std::string name_;
    std::uint64_t id_ = 0;
    bool loaded_ = true;
    bool persistent_ = false;
    bool unloadRequested_ = false;
    std::vector<std::unique_ptr<Object>> roots_;
};

} // namespace engine
