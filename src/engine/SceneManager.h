#pragma once

#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LoadSceneMode { Single, Additive };

// A scene load or unload in progress. progress runs from 0 to 1 and reaches 1 when isDone.
class AsyncOperation {
public:
    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Done without effect: an unknown scene, a scene that is not loaded, the last scene.
    bool failed() const { return failed_; }
    // Runs listener once when the operation is done; at once when it already is.
    void OnCompleted(std::function<void(AsyncOperation&)> listener);

private:
    friend class SceneManager;
    enum class Kind { Load, Unload };
    void Complete(bool failed);

    Kind kind_ = Kind::Load;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    std::string sceneName_;
    std::uint64_t targetId_ = 0; // for unloads: the copy being removed
    int frames_ = 1;
    int framesDone_ = 0;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::vector<std::function<void(AsyncOperation&)>> listeners_;
};

// Waits in a routine until the operation is done: co_await scenes.LoadSceneAsync("Town");
inline WaitUntil operator co_await(std::shared_ptr<AsyncOperation> operation) {
    return WaitUntil{[operation] { return !operation || operation->isDone(); }};
}

// Builds a scene: creates its objects and components and sets their values, as a scene file would.
using SceneBuilder = std::function<void(Scene&)>;

// Scenes by name. Every load and unload takes effect in the scene step at the start of a frame, never
// inside its caller, so a button may load the scene it lives in. The plain forms take effect in the
// next frame; the asynchronous ones advance once a frame for asyncFrames() frames. Several may run at
// once; each completes once. A single load replaces every loaded scene but the persistent one, and
// makes the new scene active; an additive load adds a panel scene and leaves the active scene as it is.
class SceneManager {
public:
    static constexpr int kDefaultAsyncFrames = 3;

    SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;
    std::vector<std::string> RegisteredNames() const;

    std::shared_ptr<AsyncOperation> LoadScene(std::string_view name,
                                              LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAdditive(std::string_view name) {
        return LoadScene(name, LoadSceneMode::Additive);
    }
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded copy of name that is not already being unloaded.
    std::shared_ptr<AsyncOperation> UnloadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    int asyncFrames() const { return asyncFrames_; }
    void SetAsyncFrames(int frames) { asyncFrames_ = frames < 1 ? 1 : frames; }

    Scene& activeScene() const { return *active_; }
    // Panels may be made active explicitly; loading them never does.
    bool SetActiveScene(Scene& scene);
    // Loaded scenes in load order, the persistent one not included.
    std::size_t sceneCount() const { return scenes_.size(); }
    Scene& sceneAt(std::size_t index) const { return *scenes_.at(index); }
    Scene* GetSceneByName(std::string_view name) const;
    // The first active object of that name in any loaded scene (the persistent one last), searched
    // depth-first in load order; null when none. For scripts that pick up a panel by its name.
    Object* FindObject(std::string_view name) const;
    Scene& persistentScene() const { return *persistent_; }
    // The scene whose builder is running, or null.
    Scene* buildingScene() const { return building_.empty() ? nullptr : building_.back(); }
    // Where Object::Create puts a new root object.
    Scene& sceneForNewObjects() const;

    Event<const std::string&, const std::string&> activeSceneChanged; // old name, new name
    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<const std::string&> sceneUnloaded;

    // The frame's scene step: advances every operation by one frame and completes those that are due.
    void Step();
    // Destroys every scene, the persistent one included (engine shutdown).
    void DestroyAll();

private:
    std::shared_ptr<AsyncOperation> Request(AsyncOperation::Kind kind, std::string_view name,
                                            LoadSceneMode mode, int frames);
    void Complete(AsyncOperation& operation);
    void CompleteLoad(AsyncOperation& operation);
    void CompleteUnload(AsyncOperation& operation);
    void DestroyScene(Scene& scene);
    void ChangeActive(Scene& scene);

    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<Scene*> building_;
    std::vector<std::shared_ptr<AsyncOperation>> pending_;
    std::uint64_t nextSceneId_ = 0;
    int asyncFrames_ = kDefaultAsyncFrames;
};

} // namespace engine
