// The buff side of the event screen: the player's running buff, the windows' next openings and the
// activation of the open window's buff.
#include "world/Buff_Shop_EventsManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"

#include <fmt/format.h>

#include <chrono>

namespace game {

namespace {

namespace buffs = protocol::event_buffs;

// Time comes from the engine's clock, so the buff checks and countdowns in these methods share one
// source.
engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

// Whole days are dropped by the modulo and the parts are not padded: 3725 seconds give "1 : 2 :
// 5", and 90061 seconds, a day more than 1:01:01, give "1 : 1 : 1".
std::string HoursMinutesSeconds(engine::SystemClock::duration span) {
    const auto total = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    return fmt::format("{} : {} : {}", (total / 3600) % 24, (total / 60) % 60, total % 60);
}

} // namespace

// Reads the player's buffs again and starts the countdown for the first active one. It is called
// at the start, when a countdown runs out and after an activation. A failed request ends silently,
// without onDone.
void Buff_Shop_EventsManager::UpdateBuffDuration(std::function<void()> onDone) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    const std::string key(buffs::kPlayerKey);
    backend->GetUserReadOnlyData(
        {key},
        [self, onDone, key](const platform::backend::UserData& data) {
            Buff_Shop_EventsManager* screen = self.Get();
            if (!screen)
                return;
            if (const std::string* stored = platform::backend::FindValue(data, key)) {
                if (auto read = engine::JsonHelper::FromJson<PlayerBuff>(*stored)) {
                    screen->playerBuffs = std::move(read).value();
                    const engine::UtcTime now = UtcNow();
                    for (const PlayerBuff& buff : screen->playerBuffs) {
                        // Set before the timer starts, because RunningBuffTimer takes its span
                        // from buffEnd. An end that does not read becomes the default time.
                        screen->buffEnd = engine::FromBuffText(buff.end).value_or(engine::UtcTime{});
                        if (buff.IsActive(now)) {
                            // The earlier countdown is stopped first; otherwise two routines would
                            // write to buffTime every second.
                            if (screen->buffTimer_)
                                screen->StopRoutine(*screen->buffTimer_);
                            screen->buffTimer_ = screen->StartRoutine(screen->RunningBuffTimer());
                            break;
                        }
                    }
                } else {
                    engine::Log::Error("The player's {} do not read: {}", key, read.error());
                }
            }
            // Reached with missing or unreadable buffs too, so it says that the answer came, not
            // that a buff runs.
            if (onDone)
                onDone();
        },
        [](const platform::backend::BackendError&) {});
}

// The clock is read once, then a second is taken off per wait. With 2 seconds left it writes "0 :
// 0 : 1", then "0 : 0 : 0", and then ends.
engine::Routine Buff_Shop_EventsManager::RunningBuffTimer() {
    auto left = buffEnd - UtcNow();
    while (true) {
        if (left <= engine::SystemClock::duration::zero()) {
            // The handle is cleared before the new read, so that the read's answer does not try to
            // stop this routine, which is already ending, and buffTimerRunning() turns false.
            buffTimer_.reset();
            UpdateBuffDuration();
            co_return;
        }
        left -= std::chrono::seconds{1};
        co_await engine::WaitForSeconds{1};
        engine::Write(buffTime, HoursMinutesSeconds(left));
    }
}

// Both parameters are taken by value and so live in the coroutine's frame, long after the loop
// that started it has ended. A last part of a second still gets one step: -0.5 seconds is cut
// towards zero and shows as "0 : 0 : 0".
engine::Routine Buff_Shop_EventsManager::Cooldown(engine::Handle<engine::Text> text,
                                                  engine::SystemClock::duration span) {
    while (span > engine::SystemClock::duration::zero()) {
        span -= std::chrono::seconds{1};
        co_await engine::WaitForSeconds{1};
        engine::Write(text, HoursMinutesSeconds(span));
    }
}

void Buff_Shop_EventsManager::OnBuffsClicked() {
    SoundManager::PlayEffect("Click");
    // Countdowns of an earlier opening are stopped, or each reopening would add another writer to
    // the same text.
    for (const auto& routine : cooldowns_)
        StopRoutine(routine);
    cooldowns_.clear();
    // Stands until a countdown's first write, one second later, and stays on a text that has no
    // window.
    for (const auto& text : buffCooldowns)
        engine::Write(text, "00:00:00");

    std::vector<PlayerBuff> windows;
    const auto& titleData = LoginManager::titleData();
    if (const auto found = titleData.find(std::string(buffs::kTitleKey));
        found != titleData.end() && !found->second.empty()) {
        if (auto read = buffs::ReadWindows(found->second))
            windows = std::move(read).value();
        else
            engine::Log::Error("The title data \"{}\" is no array of buff windows", buffs::kTitleKey);
    }
    // Read once, so that the time of day and the open window are judged at the same instant.
    const engine::UtcTime now = UtcNow();
    const buffs::Span t = buffs::TimeOfDayOf(now);
    // The texts were counted when the screen was built and the windows are read anew here, so the
    // loop stops at the shorter list.
    for (std::size_t i = 0; i < windows.size() && i < buffCooldowns.size(); ++i) {
        const buffs::Span start = buffs::TimeOfDay(windows[i].start).value_or(buffs::Span{});
        // The added day keeps the span above zero when the start has passed. At 10:00 a start at
        // 06:00 gives 20 hours; a start at 18:00 gives 32, which the modulo in HoursMinutesSeconds
        // shows as 8. A start that does not read counts as zero.
        cooldowns_.push_back(StartRoutine(Cooldown(buffCooldowns[i], start + std::chrono::hours{24} - t)));
    }

    const std::optional<PlayerBuff> open = buffs::OpenWindow(windows, now);
    // The index follows the order in which Build adds the buttons: "Lunar" first, the shared
    // button for other buffs second.
    const std::size_t index = open && open->name == kLunar ? 0 : 1;
    if (index < buffButtons.size())
        if (engine::Button* button = buffButtons[index].Get())
            button->interactable = !open || !buffs::ActivatedInWindow(playerBuffs, *open, now);
    engine::Show(buffPanel, true);
}

void Buff_Shop_EventsManager::OnBuffActivateClicked(engine::Button* clicked) {
    SoundManager::PlayEffect("Click");
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<Buff_Shop_EventsManager> self(this);
    // The button gets its own handle because it is used even if the screen is gone.
    const engine::Handle<engine::Button> button(clicked);
    platform::backend::ExecuteFunctionRequest request;
    request.FunctionName = kActivateEventBuff;
    request.GeneratePlayStreamEvent = true;
    backend->ExecuteFunction(
        request,
        [self, button](const platform::backend::ExecuteFunctionResult& reply) {
            if (!reply.FunctionResult) {
                PlayfabManager::LogNoResult(kActivateEventBuff, reply.Error);
                return;
            }
            const auto answer = ReadReplyRecord<ActivateBuffResponse>(*reply.FunctionResult);
            // Switched off as soon as there is a result, before it is known whether the answer
            // reads or agrees.
            if (engine::Button* pressed = button.Get())
                pressed->interactable = false;
            if (!answer) {
                engine::Log::Error("{} answered what is no activation answer: {}", kActivateEventBuff,
                                   answer.error());
                return;
            }
            Buff_Shop_EventsManager* screen = self.Get();
            if (answer->success) {
                // The answer's own content is not used for the countdown: the stored buffs are
                // read again, and that read starts the timer.
                if (screen)
                    screen->UpdateBuffDuration();
            } else {
                PlayfabManager::ShowPopup(answer->message);
            }
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Warning("{} did not get through: {}", kActivateEventBuff, error.message);
        });
}

} // namespace game
