#pragma once

#include "engine/Json.h"

#include <string>

namespace game {

// The prototype's five quest lengths (in minutes) and the texts of their buttons, as a new asset has
// them; a saved asset may hold others.
struct QuestInfos {
    float quest1Duration = 30;
    float quest2Duration = 58;
    float quest3Duration = 90;
    float quest4Duration = 130;
    float quest5Duration = 180;
    std::string btnText1 = "30:00 Min";
    std::string btnText2 = "58:25 Min";
    std::string btnText3 = "01:30 Hrs";
    std::string btnText4 = "02:10 Min";
    std::string btnText5 = "03:00 Min";
};

RECORD_JSON(QuestInfos, quest1Duration, quest2Duration, quest3Duration, quest4Duration, quest5Duration,
            btnText1, btnText2, btnText3, btnText4, btnText5)

} // namespace game
