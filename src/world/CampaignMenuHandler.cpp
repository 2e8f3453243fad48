/*
 * Fills the chapter list from the game manager's chapters, both when the menu opens and when the
 * backend reports a campaign update. SetupChaptersMenu starts one routine per chapter, and each
 * routine finds or builds its row by chapter name and then wires the row's buttons. A start button
 * leads to CampaignManager::StartChapter, the row itself to the details panel. Callbacks hold
 * handles and chapter copies, so they do not depend on the menu or the list still being there when
 * a click comes.
 */
#include "world/CampaignMenuHandler.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "world/CampaignChapter.h"
#include "world/CampaignManager.h"
#include "world/ChapterDetailsHandler.h"
#include "world/ChapterUIHandler.h"

namespace game {

void CampaignMenuHandler::Start() {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        campaignToken_ = playfab->OnCampaignUpdated.Add(this, &CampaignMenuHandler::SetupChaptersMenu);
}

void CampaignMenuHandler::OnDestroy() {
    // The token exists only if the request layer was there in Start, and that layer may be gone by
    // now, so both are tested.
    if (campaignToken_)
        if (PlayfabManager* playfab = PlayfabManager::Instance())
            playfab->OnCampaignUpdated.Remove(*campaignToken_);
}

void CampaignMenuHandler::OpenCampaignMenu() {
    SoundManager::PlayEffect("Popup");
    SetupChaptersMenu();
    engine::Show(chaptersMenu, true);
}

void CampaignMenuHandler::SetupChaptersMenu() {
    const GameManager* manager = GameManager::Instance();
    if (!manager)
        return;
    const auto& chapters = manager->GetCampaignChapters();
    // Chapter and predecessor are passed by value because the routines go on a frame later, when
    // the list may have been replaced. The chapter at index 2 gets the one at index 1 as its
    // predecessor; index 0 gets none, which IsChapterPlayable takes as nothing to wait for.
    for (std::size_t i = 0; i < chapters.size(); ++i)
        StartRoutine(SetupChapter(chapters[i], i == 0 ? std::nullopt : std::optional(chapters[i - 1])));
}

engine::Routine CampaignMenuHandler::SetupChapter(CampaignChapter chapter,
                                                  std::optional<CampaignChapter> lastChapter) {
    // Decided before the first suspension. Testing contains first keeps operator[] from adding an
    // empty entry for an unknown name.
    const bool existed = chaptersUI.contains(chapter.name) && chaptersUI[chapter.name].Get();
    co_await engine::NextFrame{};
    if (existed)
        co_await engine::EndOfFrame{};
    // Looked up after the waits, with no suspension between here and the insertion below. If two
    // refreshes start in one frame for a new chapter, the second therefore finds the row the first
    // one built and makes no duplicate.
    ChapterUIHandler* row = Row(chapter.name);
    if (!row) {
        engine::Object* parent = chaptersParent.Get();
        if (!parent)
            co_return;
        row = &ChapterUIHandler::Build(*parent);
        chaptersUI[chapter.name] = row;
    }
    const bool playable = CampaignManager::IsChapterPlayable(chapter, lastChapter ? &*lastChapter : nullptr);
    if (engine::Button* start = row->startButton.Get()) {
        // SetupChapterItem only appends to this button, so a reused row has to be cleared here or
        // each refresh would add another start. Hiding the menu is added first, giving the click
        // order: hide the menu, start the chapter, turn the button off.
        start->onClick.RemoveAllListeners();
        engine::Handle<engine::Object> menu = chaptersMenu;
        start->onClick.AddListener([menu] { engine::Show(menu, false); });
    }
    engine::Handle<CampaignMenuHandler> self(this);
    row->SetupChapterItem(
        chapter,
        [chapter] {
            if (CampaignManager* campaign = CampaignManager::Instance())
                campaign->StartChapter(chapter);
            else
                engine::Log::Failure("No campaign manager to start the chapter {}", chapter.name);
        },
        [self, chapter] {
            if (CampaignMenuHandler* menu = self.Get())
                menu->OpenChapterDetails(chapter);
        },
        playable);
}

void CampaignMenuHandler::OpenChapterDetails(const CampaignChapter& chapter) {
    SoundManager::PlayEffect("Click");
    if (ChapterDetailsHandler* details = detailsPanel.Get())
        details->Setup(chapter);
}

// Uses find, so asking for an unknown name adds no entry. A row that was destroyed also comes back
// as null, which makes SetupChapter build it again.
ChapterUIHandler* CampaignMenuHandler::Row(const std::string& chapterName) const {
    const auto found = chaptersUI.find(chapterName);
    return found == chaptersUI.end() ? nullptr : found->second.Get();
}

CampaignMenuHandler& CampaignMenuHandler::Build(engine::Object& parent, engine::Object* entryParent) {
    engine::Object& root = parent.AddChild("CampaignMenuHandler");
    auto& handler = root.AddComponent<CampaignMenuHandler>();
    const engine::Localization& terms = engine::Engine::Current().localization();
    engine::Handle<CampaignMenuHandler> self(&handler);
    // With a separate entryParent the button lives outside this handler's object and can outlast
    // it, hence the handle in its listener.
    engine::Button& entry = engine::MakeButton(entryParent ? *entryParent : root, "CampaignButton",
                                               terms.Translate("Campaign/Menu"));
    entry.onClick.AddPersistentListener([self] {
        if (CampaignMenuHandler* menu = self.Get())
            menu->OpenCampaignMenu();
    });
    handler.entryButton = &entry.gameObject();
    engine::Object& menu = engine::MakePanel(root, "ChaptersMenu");
    engine::MakeText(menu, "Title", terms.Translate("Campaign/Menu"));
    handler.chaptersMenu = &menu;
    handler.chaptersParent = &menu.AddChild("Chapters");
    engine::Handle<engine::Object> shown(&menu);
    engine::MakeButton(menu, "CloseButton", terms.Translate("Close")).onClick.AddPersistentListener([shown] {
        engine::Show(shown, false);
    });
    // The details panel is a child of the menu, so hiding the menu hides it too.
    handler.detailsPanel = &ChapterDetailsHandler::Build(menu);
    menu.SetActive(false);
    return handler;
}

void CampaignMenuHandler::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("CampaignMenuCanvas");
    root.AddComponent<engine::Canvas>();
    Build(root);
}

} // namespace game
