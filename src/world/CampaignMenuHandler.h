#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

struct CampaignChapter;
class ChapterDetailsHandler;
class ChapterUIHandler;

// The campaign menu of the town: a row per chapter with its progress, the start button of the next
// playable chapter and the way to each chapter's details. The rows are rebuilt whenever the backend's
// campaign document was read again; a row is made once per chapter name and reused.
class CampaignMenuHandler : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "CampaignMenu";

    // The way into the menu.
    engine::Handle<engine::Object> entryButton;
    engine::Handle<engine::Object> chaptersMenu;
    engine::Handle<engine::Object> chaptersParent;
    engine::Handle<ChapterDetailsHandler> detailsPanel;

    // Plays "Popup", rebuilds the rows and shows the menu.
    void OpenCampaignMenu();
    // Sets every chapter's row up from the game manager's list, a frame later.
    void SetupChaptersMenu();
    // Plays "Click" and shows the chapter's details.
    void OpenChapterDetails(const CampaignChapter& chapter);

    // The row of a chapter name, or null.
    ChapterUIHandler* Row(const std::string& chapterName) const;

    void Start() override;
    void OnDestroy() override;

    // The menu and the details panel under parent (both hidden), and the entry button under entryParent
    // (null: parent too).
    static CampaignMenuHandler& Build(engine::Object& parent, engine::Object* entryParent = nullptr);
    // The same alone in a scene, for the panel registration.
    static void BuildScene(engine::Scene& scene);

private:
    engine::Routine SetupChapter(CampaignChapter chapter, std::optional<CampaignChapter> lastChapter);

    std::map<std::string, engine::Handle<ChapterUIHandler>> chaptersUI;
    std::optional<engine::EventToken> campaignToken_;
};

} // namespace game
