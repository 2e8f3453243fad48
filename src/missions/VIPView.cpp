/*
 * Writes the VIP records into the screen's widgets. SetupView fetches the player's record and the
 * level table itself, from Profile and GameManager, while the other methods show what they are
 * handed. UpdateView passes each bonus through Entry, which hides a zero and picks the colour,
 * with the words from Term and the figures from CultureNumber. Nothing is remembered between calls
 * except what the widgets hold.
 */
#include "missions/VIPView.h"

#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace game {

namespace {

constexpr engine::Color kChanged{0, 1, 0, 1};

std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// One bonus entry: shown only for a value other than 0, its text in its first child, white when it
// equals the compared row's value and green when it differs.
void Entry(const engine::Handle<engine::Object>& entry, double value, double compared, std::string text) {
    engine::Object* object = entry.Get();
    if (!object)
        return;
    // A hidden entry still gets its text and colour below, so it holds nothing stale.
    object->SetActive(value != 0);
    if (object->childCount() == 0)
        return;
    if (auto* label = object->child(0).GetComponent<engine::Text>()) {
        label->text = std::move(text);
        // Exact comparison is enough here, since both values are taken straight from records and
        // not computed.
        label->color = value == compared ? engine::Color::White() : kChanged;
    }
}

} // namespace

std::string VIPView::CultureNumber(double value) {
    // Without a locale option the formatting writes a point whatever the process locale is, so the
    // replacement below has one known character to look for.
    std::string text = fmt::format("{}", value);
    std::string culture = engine::Engine::Current().clock().system().Culture();
    // Lower case lets "FR-fr" and "fr-FR" match the same prefix. The unsigned char parameter
    // matters: tolower is undefined for a negative char.
    std::transform(culture.begin(), culture.end(), culture.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The cultures the device knows that write a decimal comma.
    const bool comma = culture.rfind("fr", 0) == 0 || culture.rfind("de", 0) == 0;
    if (comma)
        std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string VIPView::TimerText(engine::SystemClock::duration remainTimer) {
    using namespace std::chrono;
    // Fractions of a second are dropped towards zero. A span of 93784 seconds gives 1D:2H:3M:4S,
    // and one of -90 seconds gives -1M and -30S, because division and remainder both keep the
    // sign.
    const auto total = duration_cast<seconds>(remainTimer).count();
    // Each component keeps the sign of the span, as a time span's components do.
    return fmt::format(fmt::runtime(kTimerFormat), total / 86400, total / 3600 % 24, total / 60 % 60,
                       total % 60);
}

void VIPView::UpdateView(const protocol::VIP& vipDate, const protocol::VIP& lastVipDate) {
    // Levels 0 and 1 both show the note, which fits a level of 0 being presented as 1 elsewhere on
    // the screen.
    engine::Show(noBenefitsObject, vipDate.level < 2);
    engine::Write(selectedVip, fmt::format(fmt::runtime(kTitleFormat), vipDate.level));
    // Used by the five bonuses that read as words, then number, then percent sign. The withdrawal
    // and the discount have their own word order and are formatted in place.
    const auto percent = [](const char* term, double value) {
        return fmt::format("{0} {1}%", Term(term), CultureNumber(value));
    };
    Entry(goldObject, vipDate.goldDrop, lastVipDate.goldDrop, percent("VIP_Bonus1", vipDate.goldDrop));
    Entry(foodObject, vipDate.foodRegen, lastVipDate.foodRegen, percent("VIP_Bonus2", vipDate.foodRegen));
    Entry(expObject, vipDate.expGain, lastVipDate.expGain, percent("VIP_Bonus3", vipDate.expGain));
    Entry(chestObject, vipDate.chestTime, lastVipDate.chestTime, percent("VIP_Bonus4", vipDate.chestTime));
    Entry(transferObject, vipDate.withdrawal, lastVipDate.withdrawal,
          fmt::format("{0} x{1} ", Term("VIP_Bonus5"), CultureNumber(vipDate.withdrawal)));
    Entry(discountObject, vipDate.nftDiscount, lastVipDate.nftDiscount,
          fmt::format("{0}% {1}", CultureNumber(vipDate.nftDiscount), Term("VIP_Bonus6")));
    Entry(itemObject, vipDate.itemDrop, lastVipDate.itemDrop, percent("VIP_Bonus7", vipDate.itemDrop));
}

void VIPView::SetupView(std::function<void()> claimAction) {
    if (engine::Button* button = claimButton.Get()) {
        // SetupView can run again on the same button. Without clearing first, each run would add
        // another listener and one press would claim several times. An empty claimAction leaves
        // the button with no listener.
        button->onClick.RemoveAllListeners();
        if (claimAction)
            button->onClick.AddListener(std::move(claimAction));
    }
    const protocol::VIP vip = Profile::GetCurrentVip();
    const GameManager* manager = GameManager::Instance();
    // Gives the reference below something lasting to bind to when there is no manager. An empty
    // table then sends any level other than 0 to the maxed branch.
    static const std::vector<protocol::VIP> kNoTable;
    const std::vector<protocol::VIP>& table = manager ? manager->GetVipLevels() : kNoTable;
    const std::int32_t level = vip.level;
    if (level != 0) {
        engine::Write(outsideVipLevel, fmt::format(fmt::runtime(kOutsideFormat), level));
        engine::Write(panelVipLevel, fmt::format(fmt::runtime(kPanelFormat), level));
        // The rows are taken to be in order from level 1, so index level is the row after the
        // player's. With five rows, level 4 reads table[4] and level 5 has no next row, hence
        // maxed. The negative test comes first because the cast would turn such a level into a
        // huge index.
        if (level < 0 || static_cast<std::size_t>(level) >= table.size()) {
            engine::Fill(progressBar, 0);
            engine::Write(progressText, kMaxed);
            return;
        }
        // The casts to float below matter: 150 points of 600 fill 0.25 of the bar, where integer
        // division would give 0.
        const std::int32_t needed = table[static_cast<std::size_t>(level)].exp;
        // A row that needs no points is reached already: a full bar.
        engine::Fill(progressBar,
                     needed == 0 ? 1.0f : static_cast<float>(vip.exp) / static_cast<float>(needed));
        engine::Write(progressText, fmt::format(fmt::runtime(kProgressFormat), vip.exp, needed));
        return;
    }
    // A record with level 0 is shown as level 1 with no points yet. Its target is the second row,
    // or 0 when the table has fewer than two.
    engine::Write(outsideVipLevel, fmt::format(fmt::runtime(kOutsideFormat), 1));
    engine::Write(panelVipLevel, fmt::format(fmt::runtime(kPanelFormat), 1));
    engine::Write(progressText,
                  fmt::format(fmt::runtime(kProgressFormat), 0, table.size() > 1 ? table[1].exp : 0));
}

void VIPView::SetupPointsView(const protocol::VipPointsBody& vipPointsBody) {
    // The total is the record's own figure, not a sum made here from the other three.
    engine::Write(totalPoints, std::to_string(vipPointsBody.totalPoints));
    engine::Write(nftPoints, std::to_string(vipPointsBody.nftPoints));
    engine::Write(knightPoints, std::to_string(vipPointsBody.knightPoints));
    engine::Write(inGamePoints, std::to_string(vipPointsBody.inGamePoints));
}

void VIPView::UpdateProgress(bool enableClaimButton, engine::SystemClock::duration remainTimer,
                             std::int32_t remainPoitions) {
    // Only the button's state changes; the listener set by SetupView stays in place.
    if (engine::Button* button = claimButton.Get())
        button->interactable = enableClaimButton;
    engine::Write(timer, TimerText(remainTimer));
    engine::Write(remainPoitionsText, std::to_string(remainPoitions));
}

void VIPView::OpenPanel(bool open) {
    engine::Show(vipMainPanel, open);
}

void VIPView::OpenTransferPanel() {
    engine::Show(transferPoitionPanel, true);
}

} // namespace game
