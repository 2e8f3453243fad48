#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <string>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// A drop counter: the icon of one kind of reward and how many have dropped, counting up one by one
// towards the total. Each new amount starts another count-up; count-ups running together advance the
// same shown value, so the count goes faster but never passes the total.
class DropInfo : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/DropInfo";
    static constexpr double kStepSeconds = 0.01;
    // A count-up goes one by one over the last this many; a larger gap is closed in growing steps.
    static constexpr int kOneByOne = 1000;

    engine::Handle<engine::Image> dropIcon;
    engine::Handle<engine::Text> amountText;

    // Adds amount to the total and sets the type and icon. delayed counts up to the new total; otherwise
    // the total shows at once and the shown count stays where it was, so the next count-up starts from it.
    void Setup(const std::string& icon, int amount, bool delayed, const std::string& type);
    // Adds amount to the total and counts up to it.
    void UpdateDrop(int amount);
    // The count-up: one step every 0.01 s of game time and end of frame, until the total is shown.
    engine::Routine DelayedUpdate();

    const std::string& GetDropInfoSprite() const;
    int GetDropInfoTotal() const { return totalAmount; }
    const std::string& GetDropType() const { return infoType; }

    // A count-up stopped by hiding the counter would leave it short of its total for good.
    void OnDisable() override;

    // The contents of the template "Battle/DropInfo".
    static DropInfo& Build(engine::Object& root);

private:
    void StartCountUp();
    void Show(int amount);

    std::string infoType;
    int totalAmount = 0;
    int currentAmount = 0;
    bool countingUp = false;
    // The engine's waits are plain values: these are made once and copied into each step.
    engine::WaitForSeconds stepWait{kStepSeconds};
    engine::EndOfFrame endOfFrame;
};

} // namespace game
