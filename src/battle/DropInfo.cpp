/*
 * Keeps a drop total apart from the count being shown and lets the second catch up with the first.
 * Setup and UpdateDrop raise the total; StartCountUp then starts a routine, or jumps to the end if
 * the counter is hidden. Running routines share both numbers, so a total raised midway is picked
 * up by their next step.
 */
#include "battle/DropInfo.h"

#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

const std::string& DropInfo::GetDropInfoSprite() const {
    static const std::string none;
    const engine::Image* icon = dropIcon.Get();
    return icon ? icon->sprite : none;
}

void DropInfo::Show(int amount) {
    if (engine::Text* text = amountText.Get())
        text->text = std::to_string(amount);
}

void DropInfo::Setup(const std::string& icon, int amount, bool delayed, const std::string& type) {
    infoType = type;
    // Repeated drops add up here, and the sum stops at the limit of int instead of wrapping.
    totalAmount = engine::SaturatingAdd(totalAmount, amount);
    if (engine::Image* image = dropIcon.Get())
        image->sprite = icon;
    if (delayed)
        StartCountUp();
    else
        Show(totalAmount);
}

void DropInfo::UpdateDrop(int amount) {
    totalAmount = engine::SaturatingAdd(totalAmount, amount);
    StartCountUp();
}

void DropInfo::StartCountUp() {
    if (!isActiveAndEnabled()) {
        // A hidden counter cannot count: it shows where the count would end.
        currentAmount = std::max(currentAmount, totalAmount);
        Show(totalAmount);
        return;
    }
    StartRoutine(DelayedUpdate());
}

engine::Routine DropInfo::DelayedUpdate() {
    countingUp = true;
    while (currentAmount < totalAmount) {
        // One by one, as far as an ordinary drop goes; a huge total is closed in large steps first.
        currentAmount += 1 + engine::FarStep(totalAmount - currentAmount, kOneByOne);
        // From 5 towards 8 this shows 6, 7 and 8.
        Show(currentAmount);
        co_await stepWait;
        co_await endOfFrame;
    }
    countingUp = false;
}

void DropInfo::OnDisable() {
    if (!countingUp)
        return;
    countingUp = false;
    // Taking the larger value keeps the count from ever moving back.
    currentAmount = std::max(currentAmount, totalAmount);
    Show(totalAmount);
}

DropInfo& DropInfo::Build(engine::Object& root) {
    auto& info = root.AddComponent<DropInfo>();
    info.dropIcon = &engine::MakeImage(root, "DropIcon", "");
    info.amountText = &engine::MakeText(root, "Amount", "0");
    return info;
}

} // namespace game
