/*
 * Queues scene loads and unloads and carries them out from Step, so a request changes no scene
 * list inside its caller. Request validates and queues an operation; Step counts its frames and
 * hands it to CompleteLoad or CompleteUnload when due. Both empty old scenes through DestroyScene,
 * update the scene list and active scene, raise the scene events, and complete the operation last,
 * so its listeners see the finished state. The persistent scene is held outside the list, which
 * keeps it out of loads, unloads and lookups by name.
 */
#include "engine/SceneManager.h"

#include "engine/Engine.h"
#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Object.h"

#include <algorithm>
#include <exception>

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> listener) {
    if (!listener)
        return;
    if (done_)
        listener(*this);
    else
        listeners_.push_back(std::move(listener));
}

void AsyncOperation::Complete(bool failed) {
    // The first completion wins: a later call changes neither the result nor the progress and runs
    // no listener twice.
    if (done_)
        return;
    done_ = true;
    failed_ = failed;
    progress_ = 1;
    // The list is emptied before the calls. Since done_ is already set, a listener that calls
    // OnCompleted again gets its new listener run at once instead of growing the list being
    // walked.
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& listener : listeners) {
        try {
            listener(*this);
        } catch (const std::exception& e) {
            Log::Exception("Exception in a scene operation's completion for '{}': {}", sceneName_, e.what());
        }
    }
}

SceneManager::SceneManager() {
    // Ids are incremented before use, so this scene gets 1 and the starting scene 2. No scene has
    // id 0, the default of an operation's targetId_.
    persistent_.reset(new Scene("DontDestroyOnLoad", ++nextSceneId_, true));
    // The engine starts in an empty, unnamed scene, as a fresh editor scene would.
    scenes_.emplace_back(new Scene("", ++nextSceneId_, false));
    active_ = scenes_.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

std::vector<std::string> SceneManager::RegisteredNames() const {
    std::vector<std::string> names;
    for (auto& [name, builder] : builders_)
        names.push_back(name);
    return names;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    return Request(AsyncOperation::Kind::Load, name, mode, 1);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    return Request(AsyncOperation::Kind::Load, name, mode, asyncFrames_);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadScene(std::string_view name) {
    return Request(AsyncOperation::Kind::Unload, name, LoadSceneMode::Additive, 1);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    return Request(AsyncOperation::Kind::Unload, name, LoadSceneMode::Additive, asyncFrames_);
}

// Refused requests also return an operation, already done and failed, so callers need no null
// check and a listener added afterwards runs immediately.
std::shared_ptr<AsyncOperation> SceneManager::Request(AsyncOperation::Kind kind, std::string_view name,
                                                      LoadSceneMode mode, int frames) {
    auto operation = std::make_shared<AsyncOperation>();
    operation->kind_ = kind;
    operation->mode_ = mode;
    operation->sceneName_ = std::string(name);
    operation->frames_ = frames;
    if (kind == AsyncOperation::Kind::Load && !IsRegistered(name)) {
        Log::Error("Scene '{}' couldn't be loaded because it is not registered", name);
        operation->Complete(true);
        return operation;
    }
    if (kind == AsyncOperation::Kind::Unload) {
        auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& scene) {
            // Skipping copies already marked lets two unloads of the same name take two different
            // copies, and makes a third fail when only two are loaded.
            return scene->name() == name && !scene->unloadRequested_;
        });
        if (it == scenes_.end()) {
            Log::Error("Scene '{}' couldn't be unloaded because it is not loaded", name);
            operation->Complete(true);
            return operation;
        }
        (*it)->unloadRequested_ = true;
        // The id fixes the chosen copy now, because by completion time the name may match a
        // different one.
        operation->targetId_ = (*it)->id();
    }
    pending_.push_back(operation);
    return operation;
}

void SceneManager::Step() {
    // Operations asked for while completing others first advance in the next frame.
    const std::size_t count = pending_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A shared copy rather than a reference: listeners run during completion may queue
        // requests, and the growing vector would move its elements.
        std::shared_ptr<AsyncOperation> operation = pending_[i];
        if (operation->done_)
            continue;
        ++operation->framesDone_;
        // With 3 frames, progress reads 1/3 after the first step and 2/3 after the second; the
        // third step completes the operation and sets it to 1.
        if (operation->framesDone_ >= operation->frames_)
            Complete(*operation);
        else
            operation->progress_ = float(operation->framesDone_) / float(operation->frames_);
    }
    // Removal waits until the loop ends so that the indices stay valid. Requests added meanwhile
    // are not done and remain queued, unless they were completed as well.
    std::erase_if(pending_, [](auto& operation) { return operation->done_; });
}

void SceneManager::Complete(AsyncOperation& operation) {
    if (operation.kind_ == AsyncOperation::Kind::Load)
        CompleteLoad(operation);
    else
        CompleteUnload(operation);
}

void SceneManager::DestroyScene(Scene& scene) {
    Lifecycle& lifecycle = Engine::Current().lifecycle();
    // OnDestroy may create objects in the scene being emptied; they go too, within reason.
    std::size_t budget = scene.roots_.size() * 4 + 1024;
    // The front is read anew each round because destruction can change the list. The budget bounds
    // the rounds: a scene starting with 2 roots gets at most 2 * 4 + 1024 = 1032, so an OnDestroy
    // that keeps creating objects can't hang the frame.
    while (!scene.roots_.empty() && budget-- > 0)
        lifecycle.DestroyNow(*scene.roots_.front());
    scene.loaded_ = false;
}

void SceneManager::ChangeActive(Scene& scene) {
    NoteChange();
    // The name is copied before the switch, so handlers receive the old and new names with active_
    // already pointing at the new scene.
    const std::string previous = active_ ? active_->name() : std::string();
    active_ = &scene;
    activeSceneChanged.Raise(previous, scene.name());
}

void SceneManager::CompleteLoad(AsyncOperation& operation) {
    auto builder = builders_.find(operation.sceneName_);
    if (builder == builders_.end()) {
        operation.Complete(true);
        return;
    }
    NoteChange();
    // Names are saved as strings because the scenes are freed before sceneUnloaded is raised for
    // them.
    std::vector<std::string> unloaded;
    if (operation.mode_ == LoadSceneMode::Single) {
        // The old scenes go first, so the new scene's services meet no copies of themselves.
        for (std::size_t i = 0; i < scenes_.size(); ++i)
            DestroyScene(*scenes_[i]);
        for (auto& scene : scenes_)
            unloaded.push_back(scene->name());
    }
    auto created = std::unique_ptr<Scene>(new Scene(operation.sceneName_, ++nextSceneId_, false));
    Scene& scene = *created;
    // Copied before the list is cleared, after which the old active_ pointer would dangle.
    std::string previousActive = active_ ? active_->name() : std::string();
    if (operation.mode_ == LoadSceneMode::Single) {
        scenes_.clear();
        // Set before any handler or the builder runs, so activeScene() refers to a living scene
        // throughout. Handlers of sceneUnloaded already find the new scene active, though its
        // builder has not run yet.
        active_ = &scene;
    }
    scenes_.push_back(std::move(created));
    for (auto& name : unloaded)
        sceneUnloaded.Raise(name);

    // While the builder runs, sceneForNewObjects returns this scene, even for an additive load
    // that leaves another scene active.
    building_.push_back(&scene);
    {
        ConstructionScope construction(Engine::Current().lifecycle());
        // A throwing builder doesn't undo the load: the scene stays with whatever was built so
        // far, the events are still raised and the operation completes as successful.
        try {
            builder->second(scene);
        } catch (const std::exception& e) {
            Log::Exception("Exception while building scene '{}': {}", scene.name(), e.what());
        } catch (...) {
            Log::Exception("Unknown exception while building scene '{}'", scene.name());
        }
    }
    building_.pop_back();

    if (operation.mode_ == LoadSceneMode::Single)
        activeSceneChanged.Raise(previousActive, scene.name());
    sceneLoaded.Raise(scene, operation.mode_);
    operation.Complete(false);
}

void SceneManager::CompleteUnload(AsyncOperation& operation) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](auto& scene) { return scene->id() == operation.targetId_; });
    if (it == scenes_.end()) {
        operation.Complete(false); // a whole-scene load has removed it meanwhile
        return;
    }
    Scene& scene = **it;
    NoteChange();
    if (scenes_.size() == 1) {
        Log::Error("Unloading the last loaded scene '{}' is not supported", scene.name());
        // Clearing the mark lets a later unload request find this scene again, once another scene
        // has been loaded beside it.
        scene.unloadRequested_ = false;
        operation.Complete(true);
        return;
    }
    DestroyScene(scene);
    const std::string name = scene.name();
    const bool wasActive = active_ == &scene;
    // Taking the pointer out leaves a null slot for the erase below to remove. The scene itself
    // lives until this function returns, past the events and the operation's listeners.
    std::unique_ptr<Scene> removed = std::move(
        *std::find_if(scenes_.begin(), scenes_.end(), [&](auto& loaded) { return loaded.get() == &scene; }));
    std::erase(scenes_, nullptr);
    if (wasActive) {
        // The scene earliest in load order takes over. The size check above guarantees that one
        // remains.
        active_ = scenes_.front().get();
        activeSceneChanged.Raise(name, active_->name());
    }
    sceneUnloaded.Raise(name);
    operation.Complete(false);
}

bool SceneManager::SetActiveScene(Scene& scene) {
    if (!scene.isLoaded() || scene.isPersistent()) {
        Log::Error("Scene '{}' can't be made active: it is not a loaded scene", scene.name());
        return false;
    }
    if (active_ != &scene)
        ChangeActive(scene);
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& scene : scenes_)
        if (scene->name() == name)
            return scene.get();
    return nullptr;
}

namespace {
Object* FindActive(Object& object, std::string_view name) {
    // An inactive object ends the search of its whole branch, so its children are not visited.
    if (!object.activeInHierarchy())
        return nullptr;
    if (object.name() == name)
        return &object;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (Object* found = FindActive(object.child(i), name))
            return found;
    return nullptr;
}

Object* FindActive(const Scene& scene, std::string_view name) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (Object* found = FindActive(scene.root(i), name))
            return found;
    return nullptr;
}
} // namespace

Object* SceneManager::FindObject(std::string_view name) const {
    for (auto& scene : scenes_)
        if (Object* found = FindActive(*scene, name))
            return found;
    return persistent_ ? FindActive(*persistent_, name) : nullptr;
}

Scene& SceneManager::sceneForNewObjects() const {
    // The last entry is the scene whose builder started most recently; the active scene serves
    // when no builder is running.
    return building_.empty() ? *active_ : *building_.back();
}

void SceneManager::DestroyAll() {
    // Waiting operations are completed as failed before any scene is destroyed, so their listeners
    // still run.
    for (auto& operation : pending_)
        operation->Complete(true);
    pending_.clear();
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        DestroyScene(*scenes_[i]);
    DestroyScene(*persistent_);
}

} // namespace engine
