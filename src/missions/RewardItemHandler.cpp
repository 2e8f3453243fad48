#include "missions/RewardItemHandler.h"

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void RewardItemHandler::Setup(const std::string& rewardSprite, const std::string& rewardValue) {
    engine::Write(rewardValueText, rewardValue);
    engine::Picture(rewardImage, rewardSprite);
}

RewardItemHandler& RewardItemHandler::Build(engine::Object& parent) {
    engine::Object& cell = parent.AddChild("RewardItem");
    auto& handler = cell.AddComponent<RewardItemHandler>();
    engine::Image& image = engine::MakeImage(cell, "RewardImage", "");
    image.described = true;
    handler.rewardImage = &image;
    handler.rewardValueText = &engine::MakeText(cell, "RewardValue", "");
    return handler;
}

} // namespace game
