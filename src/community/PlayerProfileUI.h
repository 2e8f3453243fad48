#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/PlayerRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AnimatedImage;
class Button;
class Image;
class Object;
class Scene;
class Text;
class Toggle;
class ToggleGroup;
} // namespace engine

namespace game {

// A display of the signed-in player's public profile: name, title, level with the experience bar, and
// the picture and frame; where its place sets them, the VIP level, the choice among the owned pictures,
// the linked wallet's pictures and the owned frames, and the wallet group (the link to a crypto wallet,
// its pairing QR code and deep link). Widgets a place does not set are skipped. A choice made in one
// display is broadcast to every display shown, so all of them follow it at once.
//
// The town holds a small display whose button opens the panel scene "PlayerProfile", which holds the
// full one.
class PlayerProfileUI : public engine::Behaviour {
public:
    using ItemInstance = platform::backend::ItemInstance;
    using IconChoice = std::optional<protocol::Icon>;
    using FrameChoice = std::optional<ItemInstance>;

    static constexpr const char* kSceneName = "PlayerProfile";
    static constexpr const char* kDisplayTemplate = "Community/ProfileDisplay";
    static constexpr const char* kPictureTemplate = "Community/ProfilePicture";
    static constexpr const char* kFrameTemplate = "Community/ProfileFrame";
    static constexpr const char* kWalletImagesFailed = "Couldn't load the wallet images";
    static constexpr const char* kWalletPrefix = "Wallet: ";
    static constexpr int kWalletItemsRetries = 5;

    // ---- Shared by every display, for the whole run ----
    static bool& walletLinked();
    static std::string& personalPass();
    static bool& loadedItems();
    static engine::Event<const IconChoice&>& onIconUpdate();
    static engine::Event<const FrameChoice&>& onFrameUpdate();

    // ---- Widgets: required on every display ----
    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> playerTitle;
    engine::Handle<engine::Text> playerLevel;
    engine::Handle<engine::Image> xpBar;
    engine::Handle<engine::Image> playerIcon;
    engine::Handle<engine::Image> playerFrame;
    engine::Handle<engine::AnimatedImage> profileImageGif;
    std::string gifBG = "GifBG";
    std::string emptyBG = "EmptyBG";
    // Whether showing and hiding this display tells the campaign that the profile was opened and closed:
    // not for a display that is simply part of another screen, such as the town's.
    bool raisesTaskEvents = true;

    // ---- Widgets: optional ----
    engine::Handle<engine::Text> playerXP;
    engine::Handle<engine::Text> vipLevel;
    engine::Handle<engine::Text> iconDesc;
    engine::Handle<engine::Text> accountText;
    engine::Handle<engine::ToggleGroup> profilePictureGroup;
    engine::Handle<engine::ToggleGroup> profileFramesGroup;
    std::string profilePicture = kPictureTemplate;
    std::string profileFrame = kFrameTemplate;
    engine::Handle<engine::Object> iconParent;
    engine::Handle<engine::Object> iconWalletParent;
    engine::Handle<engine::Object> frameParent;
    engine::Handle<engine::Image> previewImage;
    engine::Handle<engine::Image> previewFrame;
    engine::Handle<engine::AnimatedImage> previewGif;
    // The wallet group: connectPanel set means the display has one.
    engine::Handle<engine::Object> profileSection;
    engine::Handle<engine::Object> connectPanel;
    engine::Handle<engine::Object> notConnectPanel;
    engine::Handle<engine::Object> withdrawlScreen;
    engine::Handle<engine::Button> signConnectButton;
    engine::Handle<engine::Button> signFaceButton;
    engine::Handle<engine::Button> deeplinkButton;
    engine::Handle<engine::Image> qrCodeImage;

    // ---- State ----
    std::map<std::string, engine::Handle<engine::Toggle>> icons;
    std::map<std::string, engine::Handle<engine::Toggle>> frames;
    IconChoice lastSavedIcon;
    FrameChoice lastSavedFrame;
    std::string lastReturnAddress;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SaveProfile();
    void CopyId();
    static void UpdateImage(const IconChoice& icon);
    static void UpdateFrame(const FrameChoice& frame);
    void SetNewImage(const IconChoice& icon);
    void SetNewFrame(const FrameChoice& frame);
    void UpdateExpBar();
    void SetUIElements();
    void SetAccountText(const std::string& text);
    void CheckForWallet();
    void CheckForWalletLocal();
    void Disconnect();
    void Open_DeepLink();
    void DisplaySignIn();
    // The achievements toggle.
    void OpenAchievements(bool active);

    // floor(30 × 2ⁿ + n) with n the level + 1, and 2 below level 2; the largest int64 where that is more.
    static std::int64_t GetNextLevelExp(std::int32_t level);

    // The wallet toggles, in the order of the wallet's pictures when the display was made.
    const std::vector<engine::Handle<engine::Toggle>>& walletIcons() const { return walletIcons_; }

    // The panel scene, the town's display (under parent) and the toggle templates.
    static void BuildPanel(engine::Scene& scene);
    static PlayerProfileUI& BuildDisplay(engine::Object& parent);
    static void BuildPictureToggle(engine::Object& root);

private:
    // Creation: the toggles of the pictures, the wallet's pictures and the frames.
    void BuildIconToggles();
    void BuildWalletToggles();
    void BuildFrameToggles();
    engine::Toggle* NewToggle(const std::string& templatePath, engine::Object& parent,
                              engine::ToggleGroup* group, const std::string& name);
    void MarkChoice();
    // Shows a picture that is not a game sprite: played when it is a GIF, else loaded into still.
    void ShowRemote(const std::string& address, const engine::Handle<engine::Image>& still,
                    const engine::Handle<engine::AnimatedImage>& player);
    void ClearPlayer(const engine::Handle<engine::AnimatedImage>& player) const;

    // The wallet group's states.
    void ShowUnlinked();
    void ShowLinked();
    void OnUnlinked();
    static void LoadWalletItems(bool linked);
    static void LoadWalletImages();

    std::vector<engine::Handle<engine::Toggle>> walletIcons_;
    std::vector<protocol::Icon> walletPictures_;
    std::optional<engine::EventToken> levelToken_;
    std::optional<engine::EventToken> iconToken_;
    std::optional<engine::EventToken> frameToken_;
    std::optional<engine::EventToken> connectToken_;
};

} // namespace game
