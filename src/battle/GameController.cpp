/*
 * Carries out the server's battle calls by passing them to the grid, the unit views and the
 * interface, and runs four queues of visual routines. Attacks, skills and effects play
 * independently of one another, while the general queue holds back until those three are empty.
 * The end of a game goes through the general queue, so the result panel follows the fighting still
 * queued. Awake sets the waiting conditions and Start hands them to the queues, so that order
 * matters. Most calls carry on with what they can when the interface is missing.
 */
#include "battle/GameController.h"

#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Statics.h"

namespace game {

using engine::Log;
using protocol::GameMode;
using protocol::InventoryItemCategory;
using protocol::InventoryItemRarity;

namespace {

constexpr const char* kDetailsFolder = "Characters Data/";

// Kept outside the controller, so listeners are not tied to the lifetime of one battle's
// controller.
engine::Static<engine::Event<>> onStageEnded;

// Logs the missing interface under the name of the call that needed it; callers must still test
// the result for null.
UIManager* Interface(std::string_view call) {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        Log::Error("{}: there is no battle interface", call);
    return ui;
}

} // namespace

void GameController::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
    // True means keep waiting. With a result routine in general and one attack still queued, this
    // stays true until attacks is empty as well.
    waitWhileGeneralVFXIsZero = [this] {
        return general.empty() || !effects.empty() || !skills.empty() || !attacks.empty();
    };
    waitWhileAttacksVFXIsZero = [this] { return attacks.empty(); };
    waitWhileSkillsVFXIsZero = [this] { return skills.empty(); };
    waitWhileEffectsVFXIsZero = [this] { return effects.empty(); };
}

void GameController::Start() {
    // Each queue has its own routine, so one that is waiting does not hold up the others.
    StartRoutine(general.Play(waitWhileGeneralVFXIsZero));
    StartRoutine(attacks.Play(waitWhileAttacksVFXIsZero));
    StartRoutine(skills.Play(waitWhileSkillsVFXIsZero));
    StartRoutine(effects.Play(waitWhileEffectsVFXIsZero));
}

void GameController::OnDestroy() {
    ReleaseInstance();
}

void GameController::EnqueueVFXGeneralCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine) {
    general.Enqueue(owner, std::move(vfxCoroutine));
}

void GameController::EnqueueVFXAttacksCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine) {
    attacks.Enqueue(owner, std::move(vfxCoroutine));
}

void GameController::EnqueueVFXSkillsCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine) {
    skills.Enqueue(owner, std::move(vfxCoroutine));
}

void GameController::EnqueueVFXEffectsCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine) {
    effects.Enqueue(owner, std::move(vfxCoroutine));
}

// Takes the interface as a handle because the general queue may reach this routine much later,
// when the interface could be gone.
engine::Routine GameController::DelaySpawnEndGame(engine::Handle<engine::Behaviour> owner,
                                                  engine::Routine onFinish) {
    co_await engine::EndOfFrame{};
    // The routine runs on the interface that built it, so it ends with that interface.
    engine::Behaviour* runner = owner.Get();
    // An interface that is being destroyed or is inactive cannot run the panel's routine, so it is
    // dropped with an error.
    if (!runner || runner->IsDestroying() || !runner->gameObject().activeInHierarchy()) {
        Log::Error("The result panel's routine has no interface left to run on");
        co_return;
    }
    // Started but not awaited: this queue entry ends here while the panel goes on by itself.
    runner->StartRoutine(std::move(onFinish));
}

void GameController::ClientSetupGame(const protocol::GridDetails& gridDetails, GameMode gameMode, int level,
                                     const std::vector<protocol::ProfileData>& playersProfiles) {
    GridController::GenerateGrid(gridDetails);
    if (UIManager* ui = Interface("ClientSetupGame"))
        ui->SetupUI(playersProfiles, gameMode, level);
}

void GameController::ClientSetGameTimer(int gameTerminateTime) {
    // Run on the interface rather than on this controller, so the timer's life follows the object
    // that shows it.
    if (UIManager* ui = Interface("ClientSetGameTimer"))
        ui->StartRoutine(ui->SetGameTimer(gameTerminateTime));
}

// Picks the name under which a character's details are stored. The first skin in the list decides:
// a Mystic one gives its own item id, any other gives the character's name, even if a Mystic skin
// follows later. A Mystic skin without an id gives an empty name, for which LoadDetails returns
// nothing.
std::string GameController::DetailsName(const protocol::CharacterData& characterData) {
    if (characterData.inventoryItems) {
        for (const auto& item : *characterData.inventoryItems) {
            if (!item || item->itemCategory != InventoryItemCategory::Skin)
                continue;
            if (item->itemRarity == InventoryItemRarity::Mystic)
                return item->itemId.value_or("");
            break;
        }
    }
    return characterData.name.value_or("");
}

std::optional<protocol::UnitDetails> GameController::LoadDetails(const std::string& name) {
    auto& resources = engine::Engine::Current().resources();
    const std::string path = kDetailsFolder + name;
    // Having no details is an ordinary case and passes silently; only details that exist but
    // cannot be read are logged.
    if (name.empty() || !resources.Resolve(path))
        return std::nullopt;
    auto details = resources.Load<protocol::UnitDetails>(path);
    if (!details) {
        Log::Error("The unit details {} cannot be read: {}", path, details.error());
        return std::nullopt;
    }
    return *details;
}

// Returns null, after logging, both when the template cannot be made and when the object made from
// it carries no unit view.
UnitView* GameController::CreateView() {
    engine::Object* object = engine::Engine::Current().resources().Instantiate(UnitView::kTemplate);
    UnitView* view = object ? object->GetComponent<UnitView>() : nullptr;
    if (!view)
        Log::Error("The template {} makes no unit view", UnitView::kTemplate);
    return view;
}

void GameController::ClientSpawnCharacterView(const std::string& unitType, const std::string& guid,
                                              const protocol::CharacterData& characterData, int row,
                                              int column, protocol::Direction direction,
                                              const std::string& playerName) {
    std::optional<protocol::UnitDetails> details = LoadDetails(DetailsName(characterData));
    UnitView* view = CreateView();
    if (!view)
        return;
    UIManager* ui = Interface("ClientSpawnCharacterView");
    // Stays empty without an interface, so the view is then set up with no one to report changes
    // to.
    UnitView::UpdateInfo updateInfo;
    if (ui)
        updateInfo = engine::Wire(ui, &UIManager::UpdateCharacterInfo);
    // The details are passed without a move because the interface needs them again below.
    view->SetupUnitView(characterData, details, unitType, row, column, direction, std::move(updateInfo),
                        playerName);
    if (ViewManager* registry = ViewManager::Instance())
        registry->AddUnitView(guid, *view);
    else
        Log::Error("ClientSpawnCharacterView: there is no unit-view registry for {}", guid);
    // Uses the record held by the view, so it must follow SetupUnitView.
    if (ui)
        ui->AddCharacterInfo(view->CharacterRecord(), details, unitType, playerName);
}

void GameController::ClientSpawnUnitView(const std::string& unitType, const std::string& guid,
                                         const protocol::UnitData& unitData, int row, int column) {
    UnitView* view = CreateView();
    if (!view)
        return;
    // This kind of unit has no details, player name or link to the interface; it starts facing
    // left and is not added to the character panel.
    view->SetupUnitView(unitData, std::nullopt, unitType, row, column, protocol::Direction::Left, nullptr,
                        "");
    if (ViewManager* registry = ViewManager::Instance())
        registry->AddUnitView(guid, *view);
    else
        Log::Error("ClientSpawnUnitView: there is no unit-view registry for {}", guid);
}

void GameController::ClientResetGame() {
    // The queues stay: what the destroyed views had queued is dropped when its turn comes.
    if (ViewManager* registry = ViewManager::Instance())
        registry->Reset();
    if (UIManager* ui = Interface("ClientResetGame"))
        ui->Reset();
    // Reached even if the registry or the interface is missing, so the grid is reset in any case.
    GridController::Reset();
}

void GameController::ClientDropRewards(const std::vector<protocol::DroppedRewards>& droppedRewards) {
    if (UIManager* ui = Interface("ClientDropRewards"))
        ui->DisplayDrops(droppedRewards);
}

void GameController::ClientWinEndGame(const std::string& respond, GameMode gameMode) {
    GameEnd(respond, gameMode, true);
}

void GameController::ClientLoseEndGame(GameMode gameMode) {
    GameEnd("", gameMode, false);
}

void GameController::GameEnd(const std::string& respond, GameMode gameMode, bool win) {
    // The panel's routine is built now, with the values of this call, but waits in the general
    // queue for its turn.
    if (UIManager* ui = Interface(win ? "ClientWinEndGame" : "ClientLoseEndGame"))
        EnqueueVFXGeneralCoroutine(*this, DelaySpawnEndGame(engine::Handle<engine::Behaviour>(ui),
                                                            ui->DisplayGameEnd(respond, gameMode, win)));
    // Raised at once, for a lost stage as well as a won one, without waiting for the panel or
    // needing an interface.
    if (gameMode == GameMode::Stage)
        onStageEnded->Raise();
}

// The caller must keep the token, as it is what RemoveOnStagePassed needs to take the listener off
// again.
engine::EventToken GameController::AddOnStagePassed(StagePassed stagePassed) {
    return onStageEnded->Add(std::move(stagePassed));
}

bool GameController::RemoveOnStagePassed(engine::EventToken token) {
    return onStageEnded->Remove(token);
}

GameController& GameController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("GameController");
    auto& controller = root.AddComponent<GameController>();
    controller.grid = engine::Handle<engine::Object>(&root.AddChild("Grid"));
    return controller;
}

} // namespace game
