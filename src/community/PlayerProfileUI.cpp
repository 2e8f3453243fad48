/*
 * Shows the player's profile and lets the player choose a picture and a frame. Awake builds
 * toggles for the parents that are set, OnEnable fills the display, marks the stored choice and
 * subscribes, and OnDisable ends the subscriptions. A toggle raises a shared event through
 * UpdateImage or UpdateFrame, so all enabled displays redraw in SetNewImage or SetNewFrame and
 * remember the choice. SaveProfile then passes the remembered pair to Profile.
 */
#include "community/PlayerProfileUI.h"

#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/RemoteImageLoader.h"
#include "core/SoundManager.h"
#include "engine/AnimatedImage.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/AchievementPanelHandler.h"
#include "wallet/WalletBridge.h"
#include "world/CampaignManager.h"

#include <cmath>
#include <limits>

namespace game {

using engine::Handle;
using engine::Log;

namespace {

// State common to all displays, reached through the accessors below. The two events let a choice
// made in the panel reach a display elsewhere, such as the town's small one.
struct Shared {
    bool walletLinked = false;
    std::string personalPass;
    bool loadedItems = false;
    engine::Event<const PlayerProfileUI::IconChoice&> onIconUpdate;
    engine::Event<const PlayerProfileUI::FrameChoice&> onFrameUpdate;
};

engine::Static<Shared> shared;

// A missing name becomes an empty string, which SetNewImage treats as no picture.
std::string IdOf(const protocol::Icon& icon) {
    return icon.iconImage.value_or("");
}

// The text may stand anywhere, so "a.gif?size=2" counts as animated. Case matters: "a.GIF" is
// handled as a still picture.
bool IsGif(const std::string& address) {
    return address.find(".gif") != std::string::npos;
}

bool IsAddress(const std::string& name) {
    return name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0;
}

// The game sprite of that name, or "" when the game has none (or there is no game manager).
std::string GameSpriteOf(const std::string& name) {
    const GameManager* manager = GameManager::Instance();
    if (!manager)
        return {};
    return manager->GetSprite(name).value_or(std::string());
}

// The still image and the animated player of a picture toggle: the first child's first and second child.
engine::Image* StillOf(engine::Object& toggle) {
    // Both levels are checked before they are entered, so a template of another shape gives null
    // and its toggle goes without a picture.
    if (toggle.childCount() == 0 || toggle.child(0).childCount() == 0)
        return nullptr;
    return toggle.child(0).child(0).GetComponent<engine::Image>();
}

engine::AnimatedImage* PlayerOf(engine::Object& toggle) {
    // At least two grandchildren are needed here, since the player is the second one.
    if (toggle.childCount() == 0 || toggle.child(0).childCount() < 2)
        return nullptr;
    return toggle.child(0).child(1).GetComponent<engine::AnimatedImage>();
}

// The token is emptied after the removal, so calling this again removes nothing.
template <class T> void Remove(engine::Event<const T&>& event, std::optional<engine::EventToken>& token) {
    if (token)
        event.Remove(*token);
    token.reset();
}

} // namespace

bool& PlayerProfileUI::walletLinked() {
    return shared->walletLinked;
}
std::string& PlayerProfileUI::personalPass() {
    return shared->personalPass;
}
bool& PlayerProfileUI::loadedItems() {
    return shared->loadedItems;
}
engine::Event<const PlayerProfileUI::IconChoice&>& PlayerProfileUI::onIconUpdate() {
    return shared->onIconUpdate;
}
engine::Event<const PlayerProfileUI::FrameChoice&>& PlayerProfileUI::onFrameUpdate() {
    return shared->onFrameUpdate;
}

// Computes floor(30 * 2^n + n), where n is level + 1 but at least 2. Level 1 gives 30 * 4 + 2 =
// 122, level 2 gives 30 * 8 + 3 = 243 and level 5 gives 30 * 64 + 6 = 1926. Levels below 1 also
// give 122, so the result is never zero and UpdateExpBar can divide by it.
std::int64_t PlayerProfileUI::GetNextLevelExp(std::int32_t level) {
    const double n = level < 2 ? 2.0 : static_cast<double>(level) + 1.0;
    const double value = std::floor(30.0 * std::pow(2.0, n) + n);
    // Far levels overflow any whole number: the bar then reads as empty instead of wrapping around.
    constexpr double kLargest = 9.2e18;
    // The limit lies just under the largest int64, about 9.22e18, because casting a double beyond
    // that range is undefined. Level 57 still fits with about 8.6e18; level 58 would need about
    // 1.7e19 and gets the maximum.
    return value >= kLargest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

// ---- Creation ----

void PlayerProfileUI::Awake() {
    // Emptied first, so MarkChoice later sees only toggles built in this pass.
    icons.clear();
    frames.clear();
    walletIcons_.clear();
    walletPictures_.clear();
    if (iconParent)
        BuildIconToggles();
    if (iconWalletParent)
        BuildWalletToggles();
    if (frameParent)
        BuildFrameToggles();
}

// Instantiates the template under parent, names the object and puts its toggle into group. Null
// means there is no usable toggle; the callers then stop building their list, since each further
// pass would use the same template.
engine::Toggle* PlayerProfileUI::NewToggle(const std::string& templatePath, engine::Object& parent,
                                           engine::ToggleGroup* group, const std::string& name) {
    engine::Object* object = engine::Engine::Current().resources().Instantiate(templatePath, &parent);
    if (!object)
        return nullptr;
    object->SetName(name);
    auto* toggle = object->GetComponent<engine::Toggle>();
    if (!toggle) {
        Log::Failure("The template {} has no toggle", templatePath);
        return nullptr;
    }
    toggle->SetGroup(group);
    return toggle;
}

// Called only when iconParent is set, which is why the parent is dereferenced without a test; the
// wallet and frame builders follow the same rule.
void PlayerProfileUI::BuildIconToggles() {
    Handle<PlayerProfileUI> self(this);
    for (const protocol::Icon& icon : PlayerInventory::PlayerProfilePictures()) {
        const std::string id = IdOf(icon);
        engine::Toggle* toggle = NewToggle(profilePicture, *iconParent.Get(), profilePictureGroup.Get(), id);
        if (!toggle)
            return;
        icons[id] = toggle;
        if (engine::Image* still = StillOf(toggle->gameObject()))
            still->sprite = id;
        // The listener outlives the loop, so it keeps its own copy of the icon and a handle to the
        // display. It ignores its argument and raises the picture on each change reported, which
        // is why MarkChoice has to set toggles without notification.
        toggle->onValueChanged.AddListener([self, icon, id](bool) {
            PlayerProfileUI* display = self.Get();
            if (!display)
                return;
            UpdateImage(icon);
            engine::Picture(display->previewImage, id);
            // An owned picture is shown as a still one, so an animation left in the preview by a
            // wallet picture has to be stopped.
            display->ClearPlayer(display->previewGif);
        });
    }
}

void PlayerProfileUI::BuildWalletToggles() {
    const GameManager* manager = GameManager::Instance();
    if (!manager || manager->GetWalletImages().empty())
        return;
    // The list is copied, so its positions hold even if the manager's list changes later. It runs
    // in step with walletIcons_: a failed toggle ends the loop instead of being skipped, so
    // walletIcons_[i] belongs to walletPictures_[i].
    walletPictures_ = manager->GetWalletImages();
    Handle<PlayerProfileUI> self(this);
    for (std::size_t i = 0; i < walletPictures_.size(); ++i) {
        const protocol::Icon& icon = walletPictures_[i];
        // A picture without a name is named by its place counted from 1, so the first becomes
        // "Wallet picture 1".
        const std::string name = icon.itemName && !icon.itemName->empty()
                                     ? *icon.itemName
                                     : "Wallet picture " + std::to_string(i + 1);
        engine::Toggle* toggle =
            NewToggle(profilePicture, *iconWalletParent.Get(), profilePictureGroup.Get(), name);
        if (!toggle)
            return;
        walletIcons_.push_back(toggle);
        engine::Object& object = toggle->gameObject();
        const std::string address = IdOf(icon);
        // A GIF goes to the animated player and other pictures to the still image. If the template
        // lacks the matching widget nothing is loaded, but the toggle still gets its listener.
        if (IsGif(address)) {
            if (engine::AnimatedImage* player = PlayerOf(object))
                RemoteImageLoader::Play(player, address);
        } else if (engine::Image* still = StillOf(object)) {
            RemoteImageLoader::Load(still, address);
        }
        // Unlike an owned picture, this one may be still or animated, so the preview is left to
        // ShowRemote.
        toggle->onValueChanged.AddListener([self, icon, address](bool) {
            PlayerProfileUI* display = self.Get();
            if (!display)
                return;
            UpdateImage(icon);
            display->ShowRemote(address, display->previewImage, display->previewGif);
        });
    }
}

// ItemId serves three purposes: it names the toggle, selects its sprite and is what MarkChoice
// compares with the profile's frame.
void PlayerProfileUI::BuildFrameToggles() {
    Handle<PlayerProfileUI> self(this);
    for (const ItemInstance& frame : PlayerInventory::PlayerProfileFrames()) {
        engine::Toggle* toggle =
            NewToggle(profileFrame, *frameParent.Get(), profileFramesGroup.Get(), frame.ItemId);
        if (!toggle)
            return;
        frames[frame.ItemId] = toggle;
        if (engine::Image* still = StillOf(toggle->gameObject()))
            still->sprite = frame.ItemId;
        toggle->onValueChanged.AddListener([self, frame](bool) {
            PlayerProfileUI* display = self.Get();
            if (!display)
                return;
            UpdateFrame(frame);
            engine::Picture(display->previewFrame, frame.ItemId);
        });
    }
}

// ---- Shown and hidden ----

void PlayerProfileUI::OnEnable() {
    // The token is kept so OnDisable can unsubscribe, and the handle makes a late call do nothing
    // once the display is gone.
    levelToken_ = Profile::SubscribeToLevelUpdate([self = Handle<PlayerProfileUI>(this)] {
        if (PlayerProfileUI* display = self.Get())
            display->UpdateExpBar();
    });
    UpdateExpBar();
    if (vipLevel)
        engine::Write(vipLevel, "VIP " + std::to_string(Profile::GetCurrentVip().level));
    if (raisesTaskEvents)
        CampaignManager::RaiseTaskEnded("Profile", "Open");
    // Marking sets the toggles without notification, so showing the stored choice does not raise
    // it as a new one.
    MarkChoice();
    iconToken_ = onIconUpdate().Add(this, &PlayerProfileUI::SetNewImage);
    frameToken_ = onFrameUpdate().Add(this, &PlayerProfileUI::SetNewFrame);
    // The events bring only later changes, so the current picture and frame are set by direct
    // calls. These also fill lastSavedIcon and lastSavedFrame, the starting point for a save.
    const protocol::ProfileData profile = Profile::GetProfileData();
    SetNewImage(Profile::GetIcon(profile.image.value_or("")));
    SetNewFrame(Profile::GetFrame(profile.frame.value_or("")));
    if (walletLinked())
        SetAccountText(kWalletPrefix + Profile::WalletAddress().value_or(""));
}

// Matches the toggles against the profile's stored ids. A stored picture that belongs to no toggle
// leaves the whole group off, which the groups permit through allowSwitchOff.
void PlayerProfileUI::MarkChoice() {
    const protocol::ProfileData profile = Profile::GetProfileData();
    const std::string image = profile.image.value_or("");
    const std::string frame = profile.frame.value_or("");
    // Everything off first: in an exclusive group, the one switched on afterwards stays the only one.
    for (const auto& toggles : {&icons, &frames})
        for (const auto& [id, toggle] : *toggles)
            if (engine::Toggle* live = toggle.Get())
                live->SetIsOnWithoutNotify(false);
    for (const auto& toggle : walletIcons_)
        if (engine::Toggle* live = toggle.Get())
            live->SetIsOnWithoutNotify(false);
    for (const auto& [id, toggle] : icons)
        if (engine::Toggle* live = toggle.Get(); live && id == image)
            live->SetIsOnWithoutNotify(true);
    // Both sizes are tested, because the building may have stopped early and left walletIcons_
    // shorter than walletPictures_.
    for (std::size_t i = 0; i < walletIcons_.size() && i < walletPictures_.size(); ++i)
        if (engine::Toggle* live = walletIcons_[i].Get(); live && IdOf(walletPictures_[i]) == image)
            live->SetIsOnWithoutNotify(true);
    for (const auto& [id, toggle] : frames)
        if (engine::Toggle* live = toggle.Get(); live && id == frame)
            live->SetIsOnWithoutNotify(true);
}

// Name and title have no subscription of their own; they are read again here, so a change appears
// with the next update.
void PlayerProfileUI::Update() {
    const protocol::ProfileData profile = Profile::GetProfileData();
    engine::Write(playerName, profile.playerName.value_or(""));
    engine::Write(playerTitle, profile.title.value_or(""));
    engine::Write(playerLevel, std::to_string(profile.level));
    if (engine::Image* qr = qrCodeImage.Get()) {
        WalletBridge* bridge = WalletBridge::Instance();
        // Without a bridge the sprite is set to null, so an earlier code does not stay on screen.
        qr->runtimeSprite = bridge ? bridge->GetQrCodeSprite() : nullptr;
    }
}

// The counterpart of OnEnable. Without it a hidden display would go on reacting, and each new
// showing would add another set of subscriptions.
void PlayerProfileUI::OnDisable() {
    if (levelToken_)
        Profile::UnsubscribeFromLevelUpdate(*levelToken_);
    levelToken_.reset();
    if (raisesTaskEvents)
        CampaignManager::RaiseTaskEnded("Profile", "Close");
    Remove(onIconUpdate(), iconToken_);
    Remove(onFrameUpdate(), frameToken_);
}

// ---- Level, picture and frame ----

void PlayerProfileUI::UpdateExpBar() {
    const protocol::ProfileData profile = Profile::GetProfileData();
    engine::Write(playerLevel, std::to_string(profile.level));
    const std::int64_t next = GetNextLevelExp(profile.level);
    const std::int32_t experience = Profile::GetExp();
    // The division is done in double and narrowed last, because next can be far larger than a
    // float holds exactly. At level 1 an experience of 61 gives 61 / 122, a half-filled bar.
    engine::Fill(xpBar, static_cast<float>(static_cast<double>(experience) / static_cast<double>(next)));
    if (playerXP)
        engine::Write(playerXP, std::to_string(experience) + "/" + std::to_string(next));
}

void PlayerProfileUI::SetUIElements() {
    engine::Write(playerLevel, std::to_string(Profile::GetProfileData().level));
    UpdateExpBar();
}

// Only raises the event and draws nothing itself, so a toggle need not know which displays are
// listening.
void PlayerProfileUI::UpdateImage(const IconChoice& icon) {
    onIconUpdate().Raise(icon);
}

void PlayerProfileUI::UpdateFrame(const FrameChoice& frame) {
    onFrameUpdate().Raise(frame);
}

// Stop ends the playing, and the empty texture then takes the picture's place.
void PlayerProfileUI::ClearPlayer(const Handle<engine::AnimatedImage>& player) const {
    if (engine::AnimatedImage* live = player.Get()) {
        live->Stop();
        live->texture = emptyBG;
    }
}

// Puts a remote picture into one pair of widgets, either the display's own or the preview's. Only
// one of the pair carries it: a GIF plays in the player over the gifBG still, while another
// picture goes to the still image and clears the player.
void PlayerProfileUI::ShowRemote(const std::string& address, const Handle<engine::Image>& still,
                                 const Handle<engine::AnimatedImage>& player) {
    // This returns before either widget is touched, so a name that cannot be loaded does not blank
    // the current picture.
    if (!IsAddress(address)) {
        Log::Warning("The picture \"{}\" is neither a game sprite nor an address; the picture stays",
                     RemoteImageLoader::ForLog(address));
        return;
    }
    if (IsGif(address)) {
        if (player)
            RemoteImageLoader::Play(player, address);
        engine::Picture(still, gifBG);
    } else {
        if (still)
            RemoteImageLoader::Load(still, address);
        ClearPlayer(player);
    }
}

// A game sprite takes precedence: the name is looked up with GameSpriteOf first and goes to
// ShowRemote only when the game has no such sprite.
void PlayerProfileUI::SetNewImage(const IconChoice& icon) {
    SoundManager::PlayEffect("Click");
    if (icon && !IdOf(*icon).empty()) {
        const std::string name = IdOf(*icon);
        const std::string desc = icon->desc.value_or("");
        if (const std::string sprite = GameSpriteOf(name); !sprite.empty()) {
            engine::Picture(playerIcon, sprite);
            // The previous picture may have been animated, and its player would otherwise go on
            // over the new still one.
            ClearPlayer(profileImageGif);
            // A game picture's description is a term to translate, while that of a remote picture
            // is written below as it came.
            if (iconDesc)
                engine::Write(iconDesc, engine::Engine::Current().localization().Translate(desc));
        } else {
            ShowRemote(name, playerIcon, profileImageGif);
            if (iconDesc)
                engine::Write(iconDesc, desc);
        }
    }
    // Remembered even when nothing could be drawn. An empty choice clears the memory, and
    // SaveProfile then falls back to the profile's own picture.
    lastSavedIcon = icon;
}

void PlayerProfileUI::SetNewFrame(const FrameChoice& frame) {
    SoundManager::PlayEffect("Click");
    if (frame && !frame->ItemId.empty()) {
        const std::string sprite = GameSpriteOf(frame->ItemId);
        // When GameSpriteOf finds nothing, which includes having no game manager, the item id
        // itself is used as the sprite name. An empty choice never gets here and leaves the frame
        // as it was.
        engine::Picture(playerFrame, sprite.empty() ? frame->ItemId : sprite);
    }
    lastSavedFrame = frame;
}

// ---- Buttons ----

void PlayerProfileUI::SaveProfile() {
    // A half not chosen keeps what the profile has, so a save never writes a picture or frame away.
    const protocol::ProfileData profile = Profile::GetProfileData();
    const std::string image = lastSavedIcon ? IdOf(*lastSavedIcon) : profile.image.value_or("");
    const std::string frame = lastSavedFrame ? lastSavedFrame->ItemId : profile.frame.value_or("");
    // Both halves go out in one call, so changing only the frame sends the current picture along
    // with it.
    Profile::UpdateImage(image, frame);
}

void PlayerProfileUI::CopyId() {
    // A profile without a player id puts an empty text on the clipboard.
    engine::Engine::Current().application().SetClipboard(Profile::GetProfileData().playerId.value_or(""));
}

void PlayerProfileUI::OpenAchievements(bool active) {
    // Switching the toggle off arrives here too and must not open the scene.
    if (!active)
        return;
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        Log::Error("No loading service to open the achievements");
        return;
    }
    // The handler is looked up inside the callback, because its scene has to be there before its
    // roots can be searched.
    loading->Open(AchievementPanelHandler::kSceneName, [] {
        engine::Scene* scene =
            engine::Engine::Current().scenes().GetSceneByName(AchievementPanelHandler::kSceneName);
        if (!scene)
            return;
        // The roots are searched in order and the first handler found ends the search, so just one
        // is opened. A scene without a handler is left as it is.
        for (std::size_t i = 0; i < scene->rootCount(); ++i)
            if (auto* handler = scene->root(i).GetComponentInChildren<AchievementPanelHandler>(true)) {
                handler->OpenAchievements(true);
                return;
            }
    });
}

} // namespace game
