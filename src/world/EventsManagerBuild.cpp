// The event points screen as the town holds it: its entry button and its hidden panel with the two
// races' tabs, counts, boards and rank rewards.
#include "world/EventsManager.h"

#include "community/LeaderboardEntryHandler.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

// Used for both the sprite names and the image slots, which OnRewardsClicked pairs by index; the
// shared constant keeps the two lists equally long.
constexpr std::size_t kRewardPictures = 3;

// The sprite may be empty for a picture that is chosen later, as with the reward slots that
// OnRewardsClicked fills.
engine::Image& Picture(engine::Object& parent, std::string name, std::string sprite) {
    engine::Image& image = engine::MakeImage(parent, std::move(name), std::move(sprite));
    image.described = true;
    return image;
}

} // namespace

// Creates the widgets and hands their handles to the screen, which finds its texts and parents
// through those alone. The panel hangs under panels and not under the holder, so showing the entry
// button does not open it.
EventsManager& EventsManager::Build(engine::Object& entries, engine::Object& panels) {
    engine::Object& holder = entries.AddChild(kObjectName);
    // The holder stays inactive until the last step, so the screen does not become active while
    // some of its handles are still empty.
    holder.SetActive(false);
    auto& screen = holder.AddComponent<EventsManager>();
    screen.leaderboardEntryTemplate = LeaderboardEntryHandler::kTemplate;
    // Counting starts at 1 because the number is part of the sprite name: "EventPvpReward1" to
    // "EventPvpReward3".
    for (std::size_t i = 1; i <= kRewardPictures; ++i) {
        screen.pvpRewards.push_back("EventPvpReward" + std::to_string(i));
        screen.pveRewards.push_back("EventPveReward" + std::to_string(i));
    }
    engine::Button& open = engine::MakeButton(holder, "EventPointsButton", "Event points");
    open.onClick.AddPersistentListener(engine::Wire(&screen, &EventsManager::OpenEventPanel));
    // Gives the status shell the object it shows or hides when ApplyEventStatus runs.
    screen.openPanelButton = &open.gameObject();

    engine::Object& panel = engine::MakePanel(panels, "EventPointsPanel");
    screen.eventPanel = &panel;
    engine::MakeText(panel, "Title", "Event points");
    // The icon set is completed before it is moved into the list; race is not used after that.
    // ShowRace later switches it between its two sprites.
    IconSet race;
    race.icons.emplace_back(&Picture(panel, "RaceIcon", ""));
    race.pvpSprite = "EventPvpIcon";
    race.pveSprite = "EventPveIcon";
    screen.iconSets.push_back(std::move(race));
    screen.infoText = &engine::MakeText(panel, "Info", "");
    screen.BuildCountdown(panel);
    // Each tab button needs its own fixed number, so a lambda passes it on. It holds a handle and
    // does nothing once the screen is gone.
    engine::MakeButton(panel, "PvpTab", "PvP")
        .onClick.AddPersistentListener([target = engine::Handle<EventsManager>(&screen)] {
            if (EventsManager* owner = target.Get())
                owner->OnTabClicked(0);
        });
    engine::MakeButton(panel, "PveTab", "PvE")
        .onClick.AddPersistentListener([target = engine::Handle<EventsManager>(&screen)] {
            if (EventsManager* owner = target.Get())
                owner->OnTabClicked(1);
        });
    screen.eventInfoPart1 = &engine::MakeText(panel, "EventInfo1", "");
    screen.eventInfoPart2 = &engine::MakeText(panel, "EventInfo2", "");
    engine::Object& held = panel.AddChild("Held");
    engine::MakeText(held, "SmallLabel", "Small");
    // The fields are named by metal and the widgets by size: bronze is Small, silver Medium and
    // gold Big. ShowRace relies on this pairing, so a swap here would put counts beside the wrong
    // label.
    screen.bronzeCount = &engine::MakeText(held, "SmallCount", "0");
    screen.bronzePoints = &engine::MakeText(held, "SmallPoints", "");
    engine::MakeText(held, "MediumLabel", "Medium");
    screen.silverCount = &engine::MakeText(held, "MediumCount", "0");
    screen.silverPoints = &engine::MakeText(held, "MediumPoints", "");
    engine::MakeText(held, "BigLabel", "Big");
    screen.goldCount = &engine::MakeText(held, "BigCount", "0");
    screen.goldPoints = &engine::MakeText(held, "BigPoints", "");
    engine::MakeText(panel, "PointsLabel", "Points to submit");
    screen.points = &engine::MakeText(panel, "Points", "0");
    engine::MakeText(panel, "ScoreLabel", "Score");
    screen.score = &engine::MakeText(panel, "Score", "0");
    engine::MakeText(panel, "RankLabel", "Rank");
    screen.rank = &engine::MakeText(panel, "Rank", "");
    engine::MakeButton(panel, "SubmitButton", "Submit")
        .onClick.AddPersistentListener(engine::Wire(&screen, &EventsManager::OnSubmitClicked));
    engine::MakeButton(panel, "RewardsButton", "Rewards")
        .onClick.AddPersistentListener(engine::Wire(&screen, &EventsManager::OnRewardsClicked));
    // One parent per race, because UpdateLeaderboard empties and refills each separately when its
    // answer arrives.
    screen.pvpLeaderboardParent = &panel.AddChild("PvpBoard");
    screen.pveLeaderboardParent = &panel.AddChild("PveBoard");

    engine::Object& rewards = engine::MakePanel(panel, "RewardsPanel");
    engine::MakeText(rewards, "Title", "Rank rewards");
    for (std::size_t i = 1; i <= kRewardPictures; ++i)
        screen.rewards.emplace_back(&Picture(rewards, "Reward" + std::to_string(i), ""));
    // The button's action keeps a copy of this handle, as the local reference ends with Build
    // while the button lives on.
    const engine::Handle<engine::Object> rewardsTarget(&rewards);
    engine::MakeButton(rewards, "CloseButton", "Close").onClick.AddPersistentListener([rewardsTarget] {
        engine::Show(rewardsTarget, false);
    });
    rewards.SetActive(false);
    screen.rewardsPanel = &rewards;
    const engine::Handle<engine::Object> target(&panel);
    engine::MakeButton(panel, "BackButton", "Back").onClick.AddPersistentListener([target] {
        engine::Show(target, false);
    });
    // Both panels start hidden. The holder is activated last, when all the handles and listeners
    // above are in place.
    panel.SetActive(false);
    holder.SetActive(true);
    return screen;
}

} // namespace game
