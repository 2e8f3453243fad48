#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "heroes/HeroRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

// The formation screen, the panel scene "Formation": the owned heroes in a list, the three formation
// slots, and the save. Tapping a listed hero puts it in the first free slot (in slot 0, replacing its
// hero, when none is free); tapping a placed hero takes it out. The screen edits the roster's shared
// formation at once; only a save makes the change last, and each time the screen is shown it reads the
// stored formation again, so a change left unsaved is dropped then.
class TeamSelection : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "Formation";
    static constexpr const char* kSaveFormationScript = "SaveFormation";
    static constexpr std::size_t kSlotCount = 3;

    // One entry per hero the screen can show, set by the scene builder.
    std::vector<HeroItem> heroesItems;
    // The formation slots in formation order.
    std::vector<engine::Handle<engine::Object>> heroSlots;
    // The list of the heroes that are not in the formation.
    engine::Handle<engine::Object> content;

    // Raised after the backend took a saved formation; the callbacks stay until removed.
    static engine::EventToken AddOnFormationSaved(std::function<void()> formationSaved);
    static void RemoveOnFormationSaved(engine::EventToken token);

    void OnEnable() override;

    // Lays the list and the slots out from the formation.
    void CheckTeam();
    // The first empty formation entry; 0 when every entry is filled.
    std::int32_t SearchForNextTeamPosition() const;
    // Sends the formation to the backend; the saved event follows an answer of true, a refusal shows
    // its message.
    void SaveFormation();
    // Asks the backend for the statistics of every formation entry, in order, empty ones included.
    void UpdateFormationStats();
    void Close();

    // The panel: title, the slots, the hero list, Save and Close.
    static void Build(engine::Scene& scene);

private:
    void AddHero(std::size_t entry);
    void RemoveHero(std::size_t slot);
    void PutBackInList(engine::Object& heroObject);
    void PlaceInSlot(engine::Object& heroObject, std::size_t slot);
    std::optional<std::size_t> EntryOf(const std::string& heroName) const;
};

} // namespace game
