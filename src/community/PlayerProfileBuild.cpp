// The scenes and templates of the profile: the panel scene, the town's small display and the picture
// toggle.
#include "community/PlayerProfileUI.h"

#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/AnimatedImage.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Handle.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "wallet/WalletController.h"
#include "wallet/WalletSignIn.h"

namespace game {

namespace {

constexpr int kPanelSortingOrder = 0;

// Needs no captured state, so BuildDisplay can register the function's address directly as a
// listener. Without a loading service the click ends in a log entry.
void OpenPanel() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(PlayerProfileUI::kSceneName);
    else
        engine::Log::Error("No loading service to open the profile");
}

// A picture the text front end names with its sprite (a portrait, a frame, a preview).
engine::Image& Described(engine::Object& parent, const char* name) {
    engine::Image& image = engine::MakeImage(parent, name, "");
    image.described = true;
    return image;
}

// The widgets every display has: picture with its animated player over it, frame, name, title, level and
// experience bar.
PlayerProfileUI& Required(engine::Object& root) {
    // Handles not filled here or by the caller stay empty, and PlayerProfileUI then leaves those
    // parts out, such as the toggle lists in Awake.
    auto& display = root.AddComponent<PlayerProfileUI>();
    display.playerIcon = &Described(root, "PlayerIcon");
    auto& gif = root.AddChild("ProfileImageGif").AddComponent<engine::AnimatedImage>();
    // The player starts with the empty texture, the same state that ClearPlayer restores, so it
    // shows no picture until one is played.
    gif.texture = display.emptyBG;
    display.profileImageGif = &gif;
    display.playerFrame = &Described(root, "PlayerFrame");
    display.playerName = &engine::MakeText(root, "PlayerName", "");
    display.playerTitle = &engine::MakeText(root, "PlayerTitle", "");
    display.playerLevel = &engine::MakeText(root, "PlayerLevel", "");
    // The bar starts empty; UpdateExpBar sets the real share when the display is enabled.
    display.xpBar = &engine::MakeBar(root, "XPBar", 0);
    return display;
}

engine::ToggleGroup& Group(engine::Object& object) {
    auto& group = object.AddComponent<engine::ToggleGroup>();
    // The profile's picture may be none of them, so every toggle of a group may be off.
    group.allowSwitchOff = true;
    return group;
}

// Builds two sibling panels, one for a linked wallet and one for the pairing. Both start hidden,
// and nothing here chooses between them: the display only receives their handles.
void BuildWalletGroup(engine::Object& parent, PlayerProfileUI& display) {
    engine::Object& wallet = parent.AddChild("Wallet");
    engine::Object& linked = wallet.AddChild("ConnectPanel");
    linked.SetActive(false);
    display.connectPanel = &linked;
    display.accountText = &engine::MakeText(linked, "AccountText", "");
    engine::MakeButton(linked, "UnlinkButton", "Unlink")
        .onClick.AddPersistentListener(engine::Wire(&display, &PlayerProfileUI::Disconnect));
    // The linked wallet's screen: its tradable items to mint and the past mints.
    engine::MakeButton(linked, "WalletItemsButton", "Wallet items").onClick.AddPersistentListener([] {
        SoundManager::PlayEffect("Click");
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Open(WalletController::kSceneName);
    });

    engine::Object& unlinked = wallet.AddChild("NotConnectPanel");
    unlinked.SetActive(false);
    display.notConnectPanel = &unlinked;
    engine::MakeText(unlinked, "LinkCaption", "Pair a wallet to show its pictures and items");
    engine::Image& qr = engine::MakeImage(unlinked, "QrCodeImage", "");
    // The code is only there to be looked at, so it does not catch pointer input.
    qr.raycastTarget = false;
    // The image has no picture of its own; PlayerProfileUI::Update gives it the wallet bridge's
    // sprite.
    display.qrCodeImage = &qr;
    engine::Button& deeplink = engine::MakeButton(unlinked, "DeeplinkButton", "Deep link");
    deeplink.onClick.AddPersistentListener(engine::Wire(&display, &PlayerProfileUI::Open_DeepLink));
    display.deeplinkButton = &deeplink;
    // Signing in with the paired wallet; until a wallet has paired it stays off.
    engine::Button& sign = engine::MakeButton(unlinked, "SignConnectButton", "Sign in with the wallet");
    sign.interactable = false;
    // The display and the sign-in component both hold this button, so either of them can reach it
    // to switch it on.
    display.signConnectButton = &sign;
    // The component sits on the wallet object, the parent of both panels, so hiding one of the
    // panels does not deactivate it.
    auto& signIn = wallet.AddComponent<WalletSignIn>();
    signIn.signButton = &sign;
    signIn.playerProfileUI = &display;
    sign.onClick.AddPersistentListener(engine::Wire(&signIn, &WalletSignIn::SendSignRequest));
}

} // namespace

// The child order is a contract: StillOf and PlayerOf take the first child's first and second
// child, so Background must stay first under the root and Image must come before Gif.
void PlayerProfileUI::BuildPictureToggle(engine::Object& root) {
    // NewToggle looks for the toggle on the instantiated object itself, so it must not move to a
    // child.
    root.AddComponent<engine::Toggle>();
    engine::Object& background = root.AddChild("Background");
    engine::MakeImage(background, "Image", "");
    background.AddChild("Gif").AddComponent<engine::AnimatedImage>().texture = "EmptyBG";
}

// The small display has just the shared widgets and a button. Its picture and frame parents stay
// empty, so Awake builds no toggles for it, yet while enabled it still follows the choices made in
// the panel.
PlayerProfileUI& PlayerProfileUI::BuildDisplay(engine::Object& root) {
    PlayerProfileUI& display = Required(root);
    // Otherwise showing or hiding this small display would raise the "Profile" open and close task
    // events as if the profile itself had been opened or closed.
    display.raisesTaskEvents = false;
    engine::MakeButton(root, "ProfileButton", "Profile").onClick.AddPersistentListener(&OpenPanel);
    return display;
}

void PlayerProfileUI::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>().sortingOrder = kPanelSortingOrder;
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", "Profile");
    engine::Object& profile = root.AddChild("Profile");
    // The component sits on the Profile child, not on the canvas root, and the widgets it controls
    // are built below it.
    PlayerProfileUI& display = Required(profile);
    // These three texts exist only in the panel, which is why PlayerProfileUI tests their handles
    // before writing.
    display.playerXP = &engine::MakeText(profile, "PlayerXP", "");
    display.vipLevel = &engine::MakeText(profile, "VipLevel", "");
    display.iconDesc = &engine::MakeText(profile, "IconDesc", "");
    engine::MakeButton(profile, "CopyIdButton", "Copy ID")
        .onClick.AddPersistentListener(engine::Wire(&display, &PlayerProfileUI::CopyId));
    // The handler receives the toggle's new value and acts only on true.
    engine::MakeToggle(profile, "AchievementsToggle", "Achievements", false)
        .onValueChanged.AddPersistentListener(engine::Wire(&display, &PlayerProfileUI::OpenAchievements));

    engine::Object& section = profile.AddChild("ProfileSection");
    display.profileSection = &section;
    engine::Object& pictures = section.AddChild("Pictures");
    // Owned and wallet pictures hang under separate parents but share this group, so a choice in
    // one list switches off the choice in the other.
    display.profilePictureGroup = &Group(pictures);
    display.iconParent = &pictures.AddChild("Owned");
    display.iconWalletParent = &pictures.AddChild("FromWallet");
    engine::Object& frames = section.AddChild("Frames");
    // Frames have a group of their own, so a picture and a frame can be chosen at the same time.
    display.profileFramesGroup = &Group(frames);
    display.frameParent = &frames;
    engine::Object& preview = section.AddChild("Preview");
    // The preview repeats the still picture, animated player and frame of the display itself, so
    // ShowRemote and ClearPlayer serve both.
    display.previewImage = &Described(preview, "PreviewImage");
    auto& previewGif = preview.AddChild("PreviewGif").AddComponent<engine::AnimatedImage>();
    previewGif.texture = display.emptyBG;
    display.previewGif = &previewGif;
    display.previewFrame = &Described(preview, "PreviewFrame");
    // A choice shows at once, but only this button hands it to Profile::UpdateImage.
    engine::MakeButton(section, "SaveButton", "Save")
        .onClick.AddPersistentListener(engine::Wire(&display, &PlayerProfileUI::SaveProfile));

    BuildWalletGroup(profile, display);
    // The close button unloads by scene name, so its listener needs no reference to the display.
    engine::MakeButton(root, "CloseButton", "Close").onClick.AddPersistentListener([] {
        SoundManager::PlayEffect("Click");
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->Close(kSceneName);
    });
}

} // namespace game
