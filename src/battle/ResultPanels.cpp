/*
 * Builds the result panel of each battle mode and the advert offer, all hidden, and returns
 * handles to their parts for the caller to fill and show. Shared helpers make the frame, the
 * banners and the quit button, so these behave alike in each mode. Presses that concern the battle
 * go to UIManager, while the buttons that merely close a panel act on that panel alone. Each
 * Deactivate hides a panel again after use and undoes part of what a result left on it.
 */
#include "battle/ResultPanels.h"

#include "battle/DamageDoneIcon.h"
#include "battle/DropInfo.h"
#include "battle/UIManager.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

using engine::Handle;
using engine::Object;
using engine::Show;

namespace {

// Returns the handle of what it has just switched off, so a part can be hidden and stored in one
// expression.
Handle<Object> Hidden(Object& object) {
    object.SetActive(false);
    return Handle<Object>(&object);
}

// A panel with its two banners, hidden.
Object& Panel(Object& root, const char* name, Handle<Object>& panel, Handle<Object>& winBanner,
              Handle<Object>& loseBanner) {
    Object& made = engine::MakePanel(root, name);
    winBanner = Hidden(engine::MakeText(made, "WinBanner", "Victory!").gameObject());
    loseBanner = Hidden(engine::MakeText(made, "LoseBanner", "Defeat").gameObject());
    panel = Hidden(made);
    return made;
}

// The listener holds a handle rather than a reference, so a press after the UIManager is gone does
// nothing. The method must take no arguments; anything it returns is dropped.
template <class Method> void Wire(engine::Button& button, UIManager& ui, Method method) {
    button.onClick.AddPersistentListener([handle = Handle<UIManager>(&ui), method] {
        if (UIManager* owner = handle.Get())
            (owner->*method)();
    });
}

engine::Button& QuitButton(Object& panel, UIManager& ui) {
    engine::Button& quit = engine::MakeButton(panel, "QuitButton", "Leave the battle");
    Wire(quit, ui, &UIManager::OnQuitGameClicked);
    return quit;
}

} // namespace

// Puts the trophies back to the "0" that Build writes, so the last result does not show in the
// next one. It can be const because it changes only the objects behind the handles.
void ArenaEndGamePanel::Deactivate() const {
    engine::Write(trophies, "0");
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
}

// The drop counters are destroyed, not just hidden; otherwise the next battle's drops would be
// added to the old ones.
void StageEndGamePanel::Deactivate() const {
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
    engine::DestroyChildren(dropsParent);
}

void BossEndGamePanel::Deactivate() const {
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
    engine::DestroyChildren(dropsParent);
}

// The next-level button is switched off separately from the panel, so showing the panel again does
// not bring the button back with it.
void MineEndGamePanel::Deactivate() const {
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
    Show(nextLevelButton, false);
}

void SOMEndGamePanel::Deactivate() const {
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
    Show(nextLevelButton, false);
}

void UnderworldEndGamePanel::Deactivate() const {
    Show(panel, false);
    Show(loseBanner, false);
    Show(winBanner, false);
    Show(restartLevelButton, false);
}

// Each block binds a reference to its member of panels and fills it in place. The listeners
// capture handles to scene objects, never addresses inside panels, so the struct can be returned
// by value.
ResultPanels ResultPanels::Build(UIManager& ui, Object& root) {
    ResultPanels panels;

    ArenaEndGamePanel& arena = panels.arena;
    Object& arenaPanel = Panel(root, "ArenaEndGamePanel", arena.panel, arena.winBanner, arena.loseBanner);
    engine::MakeText(arenaPanel, "TrophiesCaption", "Trophies:");
    arena.trophies = Handle<engine::Text>(&engine::MakeText(arenaPanel, "Trophies", "0"));
    // Starts with no picture; the sprite names that go with the chest names are in chestViews,
    // filled below.
    engine::Image& chest = engine::MakeImage(arenaPanel, "Chest", "");
    chest.described = true;
    chest.raycastTarget = false;
    arena.chestImage = Handle<engine::Image>(&chest);
    // Only the template's path is kept: Build makes no damage rows, just the two parents they
    // belong under, one for each player.
    arena.damageDoneIcon = DamageDoneIcon::kTemplate;
    arena.playerOneParent = Handle<Object>(&arenaPanel.AddChild("PlayerOneDamage"));
    arena.playerTwoParent = Handle<Object>(&arenaPanel.AddChild("PlayerTwoDamage"));
    QuitButton(arenaPanel, ui);
    panels.chestViews = {{"WoodenChest", "Chest_Wooden"},
                         {"SilverChest", "Chest_Silver"},
                         {"GoldenChest", "Chest_Golden"},
                         {"MagicChest", "Chest_Magic"}};

    StageEndGamePanel& stage = panels.stage;
    Object& stagePanel = Panel(root, "StageEndGamePanel", stage.panel, stage.winBanner, stage.loseBanner);
    Object& stars = stagePanel.AddChild("Stars");
    // The order of the names is the order in stage.stars, so index 0 is Star1.
    for (const char* name : {"Star1", "Star2", "Star3"})
        stage.stars.emplace_back(&stars.AddChild(name).AddComponent<engine::Animator>());
    stage.dropsParent = Handle<Object>(&stagePanel.AddChild("Drops"));
    stage.dropInfo = DropInfo::kTemplate;
    QuitButton(stagePanel, ui);

    BossEndGamePanel& boss = panels.boss;
    Object& bossPanel = Panel(root, "BossEndGamePanel", boss.panel, boss.winBanner, boss.loseBanner);
    boss.dropsParent = Handle<Object>(&bossPanel.AddChild("Drops"));
    boss.dropInfo = DropInfo::kTemplate;
    QuitButton(bossPanel, ui);

    MineEndGamePanel& mine = panels.mine;
    Object& minePanel = Panel(root, "MineEndGamePanel", mine.panel, mine.winBanner, mine.loseBanner);
    engine::Button& mineNext = engine::MakeButton(minePanel, "NextLevelButton", "Next level");
    Wire(mineNext, ui, &UIManager::OnNextLevelClicked);
    mine.nextLevelButton = Handle<engine::Button>(&mineNext);
    // Hidden on its own, besides the hidden panel: a shown result offers no next level until this
    // button is switched on too.
    mineNext.gameObject().SetActive(false);
    QuitButton(minePanel, ui);

    SOMEndGamePanel& som = panels.som;
    Object& somPanel = Panel(root, "SOMEndGamePanel", som.panel, som.winBanner, som.loseBanner);
    engine::Button& somNext = engine::MakeButton(somPanel, "NextLevelButton", "Next level");
    Wire(somNext, ui, &UIManager::OnNextLevelClicked);
    som.nextLevelButton = Handle<engine::Button>(&somNext);
    somNext.gameObject().SetActive(false);
    engine::MakeText(somPanel, "CurrentTierCaption", "Current tier:");
    som.currentTier = Handle<engine::Text>(&engine::MakeText(somPanel, "CurrentTier", "0"));
    engine::MakeText(somPanel, "NextTierCaption", "Next tier:");
    som.nextTier = Handle<engine::Text>(&engine::MakeText(somPanel, "NextTier", "0"));
    Object& progress = somPanel.AddChild("ProgressBar");
    // The bar starts empty. Its image and the object around it are kept as separate handles, so
    // the fill can be set on one and the whole bar shown or hidden through the other.
    som.progressBarImage = Handle<engine::Image>(&engine::MakeBar(progress, "TierProgress", 0));
    som.progressBar = Handle<Object>(&progress);
    som.townButton = Handle<engine::Button>(&engine::MakeButton(somPanel, "TownButton", "Town"));
    // Here the quit button sits on a nested question panel instead of on the result panel itself.
    // Staying hides only the question and leaves the result in view.
    Object& quit = engine::MakePanel(somPanel, "QuitPanel");
    engine::MakeText(quit, "Question", "Leave the sanctum for the town?");
    QuitButton(quit, ui);
    engine::MakeButton(quit, "StayButton", "Stay")
        .onClick.AddPersistentListener([handle = Handle<Object>(&quit)] { Show(handle, false); });
    som.quitPanel = Hidden(quit);

    UnderworldEndGamePanel& underworld = panels.underworld;
    Object& underworldPanel =
        Panel(root, "UnderworldEndGamePanel", underworld.panel, underworld.winBanner, underworld.loseBanner);
    underworld.dropsParent = Handle<Object>(&underworldPanel.AddChild("Drops"));
    underworld.dropInfo = DropInfo::kTemplate;
    engine::Button& restart = engine::MakeButton(underworldPanel, "RestartLevelButton", "Try again");
    Wire(restart, ui, &UIManager::OnRestartLevelClicked);
    underworld.restartLevelButton = Handle<engine::Button>(&restart);
    // Like the next-level buttons, it needs switching on separately from its panel.
    restart.gameObject().SetActive(false);
    QuitButton(underworldPanel, ui);

    // A child of root, not of a result panel, so hiding a result leaves the offer as it is; none
    // of the Deactivate methods touches it.
    Object& ad = engine::MakePanel(root, "AdPanel");
    engine::MakeText(ad, "Offer", "Watch an advert to double these rewards");
    panels.adDropParent = Handle<Object>(&ad.AddChild("AdDrops"));
    panels.adDropInfo = DropInfo::kTemplate;
    Wire(engine::MakeButton(ad, "WatchAdButton", "Watch advert"), ui, &UIManager::OnWatchAdClicked);
    // Refusing just hides the offer, without a call to UIManager, which is why this listener does
    // not go through Wire.
    engine::MakeButton(ad, "NoThanks", "No thanks")
        .onClick.AddPersistentListener([handle = Handle<Object>(&ad)] { Show(handle, false); });
    panels.adPanel = Hidden(ad);
    return panels;
}

} // namespace game
