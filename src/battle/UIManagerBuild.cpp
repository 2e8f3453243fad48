// The battle scene's interface canvas: what the scene sets on the battle interface.
#include "battle/UIManager.h"

#include "battle/DropInfo.h"
#include "battle/UnitInfo.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "engine/AnimatedImage.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <string>

namespace game {

using engine::Handle;
using engine::Object;
using protocol::GameMode;

namespace {

// This also caps how many emotes a player can choose from in battle, since AssignDisplayEmote
// fills only the buttons that exist.
constexpr std::size_t kEmoteButtons = 4;

// Returns a handle for texts that change later. Fixed captions are made with the same call and
// their handle is ignored.
Handle<engine::Text> Label(Object& parent, std::string name, std::string text) {
    return Handle<engine::Text>(&engine::MakeText(parent, std::move(name), std::move(text)));
}

// A picture the text front end names, as a player would see it.
Handle<engine::Image> Picture(Object& parent, std::string name, std::string sprite) {
    engine::Image& image = engine::MakeImage(parent, std::move(name), std::move(sprite));
    // Pictures are decoration and must not catch clicks meant for the controls around or beneath
    // them.
    image.raycastTarget = false;
    image.described = true;
    return Handle<engine::Image>(&image);
}

// Switches off an object that is already built and returns its handle, so a panel can be filled,
// hidden and stored in one step.
Handle<Object> Hidden(Object& object) {
    object.SetActive(false);
    return Handle<Object>(&object);
}

// Builds one player's plate with empty texts and default pictures. The name, title, level, icon
// and frame fields are lists, and each gets a single entry here. The playerId is not set here, and
// DisplayEmote cannot find the plate until it is.
ProfileUI BuildPlate(Object& plates, const char* name) {
    Object& plate = plates.AddChild(name);
    ProfileUI profile;
    profile.glowPanel = Hidden(plate.AddChild("GlowPanel"));
    profile.playerName.push_back(Label(plate, "PlayerName", ""));
    profile.playerTitle.push_back(Label(plate, "PlayerTitle", ""));
    profile.playerGuild = Label(plate, "PlayerGuild", "");
    Label(plate, "LevelCaption", "Level:");
    profile.playerLevel.push_back(Label(plate, "PlayerLevel", ""));
    Handle<engine::Image> icon = Picture(plate, "Portrait", "DefaultPortrait");
    profile.playerIcon.push_back(icon);
    // The animated portrait sits on the same object as the still one, so both share one place on
    // the plate.
    profile.playerIconGif.push_back(
        Handle<engine::AnimatedImage>(&icon->gameObject().AddComponent<engine::AnimatedImage>()));
    profile.playerFrame.push_back(Picture(plate, "Frame", "DefaultFrame"));
    profile.rankBoarder.push_back(Picture(plate, "RankBorder", ""));
    Label(plate, "TimerCaption", "Turn:");
    profile.timerText = Label(plate, "TimerText", "");
    profile.timerImage = Handle<engine::Image>(&engine::MakeBar(plate, "TimerImage", 0));
    profile.emoteImage = Picture(plate, "Emote", "");
    // DisplayEmote sets the "Play" trigger on this animator; without it the icon would change but
    // not animate.
    profile.emoteImage->gameObject().AddComponent<engine::Animator>();
    return profile;
}

// The dressing of each mode: the background by level, the music and what the mode does without.
void BuildDressing(UIManager& ui, Object& root, Object& emotes) {
    BattleUIView& view = ui.view;
    view.background = Picture(root, "Background", "");
    // Adds one mode's entry. The name gives both the dressing object and the music, so "Stage"
    // becomes "StageDressing" and "StageMusic". The dressing starts hidden.
    const auto add = [&](GameMode mode, const char* name, std::vector<GameModeBackgrounds> backgrounds,
                         std::vector<Handle<Object>> hidden) {
        GameModeItems items;
        items.gameMode = mode;
        items.gameModeParent = Hidden(root.AddChild(std::string(name) + "Dressing"));
        items.gameModeBackgrounds = std::move(backgrounds);
        items.itemsToDeactive = std::move(hidden);
        items.backgroundMusic = std::string(name) + "Music";
        view.gameModeItems.push_back(std::move(items));
    };
    const Handle<Object> emotePicker(&emotes);
    // One campaign chapter of ten stages per background.
    std::vector<GameModeBackgrounds> chapters;
    int first = 1;
    for (const char* chapter : {"Forest", "Desert", "Snow", "Swamp", "Volcano", "Castle"}) {
        // Both ends belong to the chapter: Forest takes stages 1 to 10, Desert 11 to 20, and so on
        // to Castle with 51 to 60. A new chapter at the end of the list gets the next ten without
        // further changes.
        chapters.push_back({first, first + 9, std::string("Stage_") + chapter});
        first += 10;
    }
    add(GameMode::Stage, "Stage", chapters, {emotePicker});
    // A single range from 0 to 1,000,000 gives the mode one background whatever the level. Arena
    // and Lobby list nothing to hide, so they keep the emote buttons.
    add(GameMode::Arena, "Arena", {{0, 1'000'000, "Arena_Colosseum"}}, {});
    add(GameMode::Lobby, "Lobby", {{0, 1'000'000, "Arena_Colosseum"}}, {});
    // A spectator goes without the emotes, the end-turn button and the skill button. Both button
    // handles are followed here, so the buttons must be built before BuildDressing runs.
    add(GameMode::Spectator, "Spectator", {{0, 1'000'000, "Arena_Colosseum"}},
        {emotePicker, Handle<Object>(&view.endTurnButton->gameObject()),
         Handle<Object>(&view.skillButton->gameObject())});
    add(GameMode::Boss, "Boss", {{0, 1'000'000, "Boss_Lair"}}, {emotePicker});
    add(GameMode::Underworld, "Underworld", {{0, 1'000'000, "Underworld_Depths"}}, {emotePicker});
    add(GameMode::Mine, "Mine", {{0, 1'000'000, "Mine_Tunnels"}}, {emotePicker});
    add(GameMode::Event, "Event", {{0, 1'000'000, "Event_Grounds"}}, {emotePicker});
    add(GameMode::SanctumOfMysteries, "Sanctum", {{0, 1'000'000, "Sanctum_Halls"}}, {emotePicker});
    // The tutorial borrows the first campaign chapter's background but has its own music name.
    add(GameMode::Tutorial, "Tutorial", {{0, 1'000'000, "Stage_Forest"}}, {emotePicker});
}

} // namespace

// Builds the whole battle interface under one canvas object and stores handles to its parts in the
// view. The order matters in places: the dressing needs the emote, end-turn and skill buttons, and
// listeners need the UIManager component.
UIManager& UIManager::Build(engine::Scene& scene) {
    Object& root = scene.CreateObject("BattleCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = 10;
    // Added before any child, because the buttons and the result panels below are given this
    // component.
    auto& ui = root.AddComponent<UIManager>();
    BattleUIView& view = ui.view;

    Object& banner = root.AddChild("Banner");
    view.bannerText = Label(banner, "BannerText", "");
    view.somLevelText = Label(banner, "SomLevelText", "");
    // The banner is hidden as a whole once its texts exist, so showing it again takes a single
    // switch.
    view.bannerObject = Hidden(banner);
    Object& preMatch = root.AddChild("PreMatchPanel");
    Label(preMatch, "Title", "The match begins in");
    view.panelTimer = Label(preMatch, "PanelTimer", "");
    view.preMatchPanel = Hidden(preMatch);

    Object& plates = root.AddChild("Plates");
    view.profileUIs.push_back(BuildPlate(plates, "PlayerOnePlate"));
    view.profileUIs.push_back(BuildPlate(plates, "PlayerTwoPlate"));
    view.rankViews = RankView::Bands();
    view.gifBG = "GifBackground";
    view.emptyBG = "EmptyBackground";

    Object& timers = root.AddChild("Timers");
    Label(timers, "GameTimerCaption", "Seconds left:");
    // Only the opening text, fifteen minutes in seconds; it sets no timer.
    view.gameTimerText = Label(timers, "GameTimerText", "900");
    Label(timers, "GameTurnCaption", "Turns left:");
    view.gameTurnText = Label(timers, "GameTurnText", "20");
    Label(timers, "PingCaption", "Latency:");
    view.ping = Label(timers, "Ping", "");
    view.deathMatchBanner = Hidden(engine::MakeText(root, "DeathMatchBanner", "Death match").gameObject());

    Object& skillPanel = root.AddChild("SkillPanel");
    // Set before the next line, which reads it as the first picture.
    view.defaultImage = "DefaultUnit";
    view.characterImage = Picture(skillPanel, "CharacterImage", view.defaultImage);
    // Health starts as a full bar, while resource and skill start empty.
    view.healthPerc = Handle<engine::Image>(&engine::MakeBar(skillPanel, "HealthPerc", 1));
    view.healthText = Label(skillPanel, "HealthText", "");
    view.resourcePerc = Handle<engine::Image>(&engine::MakeBar(skillPanel, "ResourcePerc", 0));
    view.resourceText = Label(skillPanel, "ResourceText", "");
    view.skillPercentage = Handle<engine::Image>(&engine::MakeBar(skillPanel, "SkillPercentage", 0));
    view.skillDesc = Label(skillPanel, "SkillDesc", "");
    // Unlike the end-turn button, this one gets no click listener here.
    auto& skill = engine::MakeButton(skillPanel, "SkillButton", "Skill");
    view.skillButton = Handle<engine::Button>(&skill);
    view.skillAnimator = Handle<engine::Animator>(&skill.gameObject().AddComponent<engine::Animator>());
    view.activedText =
        Hidden(engine::MakeText(skillPanel, "ActivedText", "Choose the skill's target").gameObject());

    Object& splash = root.AddChild("SkillSplash");
    view.skillSplash = Picture(splash, "SplashImage", "");
    // The name has a parent of its own so that it can be hidden apart from the splash picture,
    // which stays active with an empty sprite.
    Object& skillName = splash.AddChild("SkillNameParent");
    view.skillName = Label(skillName, "SkillName", "");
    view.skillNameParent = Hidden(skillName);

    auto& endTurn = engine::MakeButton(root, "EndTurnButton", "End turn");
    // The button starts locked, so no turn can be ended before something unlocks it.
    endTurn.interactable = false;
    endTurn.onClick.AddPersistentListener(engine::Wire(&ui, &UIManager::OnEndTurnClicked));
    view.endTurnButton = Handle<engine::Button>(&endTurn);

    Object& emotes = root.AddChild("EmoteButtons");
    // The index counts from 0 and the names from 1, giving Emote1 to Emote4. The buttons do
    // nothing when clicked until AssignDisplayEmote gives them listeners.
    for (std::size_t i = 0; i < kEmoteButtons; ++i) {
        auto& button =
            engine::MakeButton(emotes, "Emote" + std::to_string(i + 1), "Emote " + std::to_string(i + 1));
        // The icon is a component of the button's own object, so hiding the button hides the icon
        // with it.
        auto& image = button.gameObject().AddComponent<engine::Image>();
        image.sprite = "Empty";
        view.emoteButtons.push_back({Handle<engine::Button>(&button), Handle<engine::Image>(&image)});
    }

    Object& units = root.AddChild("UnitInfos");
    view.playerOneTab = Label(units, "PlayerOneTab", "");
    view.playerTwoTab = Label(units, "PlayerTwoTab", "");
    view.unitInfoTemplate = UnitInfo::kTemplate;
    view.dropInfoTemplate = DropInfo::kTemplate;
    view.allyUnitParent = Handle<Object>(&units.AddChild("AllyUnits"));
    view.otherUnitParent = Handle<Object>(&units.AddChild("OtherUnits"));
    // This button stands outside the info panel, because the panel starts hidden and could not be
    // opened from within. Its listener holds a handle and does nothing once the interface has
    // gone.
    engine::MakeButton(root, "InfoButton", "Unit info")
        .onClick.AddPersistentListener([handle = Handle<UIManager>(&ui)] {
            if (UIManager* owner = handle.Get())
                owner->SetInfoPanelOn(true);
        });
    Object& info = engine::MakePanel(root, "InfoPanel");
    Label(info, "Title", "Unit info");
    engine::MakeButton(info, "CloseInfo", "Close")
        .onClick.AddPersistentListener([handle = Handle<UIManager>(&ui)] {
            if (UIManager* owner = handle.Get())
                owner->SetInfoPanelOn(false);
        });
    view.infoPanel = Hidden(info);

    // Comes after the emote, end-turn and skill buttons, whose objects it lists among the items
    // that some modes hide.
    BuildDressing(ui, root, emotes);

    Object& cards = engine::MakePanel(root, "CardsPopup");
    Label(cards, "Title", "Choose a card");
    // The cards get their own parent beside the title, so when DisplayCards destroys the children
    // of an old offer the title survives.
    view.cardsParent = Handle<Object>(&cards.AddChild("Cards"));
    view.cardsPopup = Hidden(cards);

    view.dropsParent = Handle<Object>(&root.AddChild("Drops"));
    auto& giveUp = engine::MakeButton(root, "GiveUpButton", "Give up");
    giveUp.onClick.AddPersistentListener(engine::Wire(&ui, &UIManager::OnGiveupClicked));
    view.giveUpButton = Handle<engine::Button>(&giveUp);
    view.results = ResultPanels::Build(ui, root);

    // Until this handle and the next are set, the arena and pick methods of UIManager find no view
    // and drop what they are given.
    view.arenaView = Handle<ArenaView>(&ArenaView::Build(root));
    view.pickOrderView = Handle<PickOrderView>(&PickOrderView::Build(root));

    // The door stands closed over the board until play starts.
    Object& door = root.AddChild("DoorLoading");
    // The animator sits on the door object itself, and the door is left active, unlike the panels
    // that start hidden.
    view.doorAnimator = Handle<engine::Animator>(&door.AddComponent<engine::Animator>());
    view.doorLoading = Handle<Object>(&door);
    return ui;
}

} // namespace game
