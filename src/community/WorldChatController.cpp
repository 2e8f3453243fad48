/*
 * Connects the town's chat button to the chat service. Build prepares the animator and a hidden
 * indicator, Start opens the connection and subscribes to messages, and each message shows the
 * indicator until OpenChatPanel hides it. OnDestroy ends the subscription that Start made.
 */
#include "community/WorldChatController.h"

#include "community/ChatController.h"
#include "engine/Animator.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

void WorldChatController::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

void WorldChatController::Start() {
    ChatController* chat = ChatController::Instance();
    if (!chat) {
        engine::Log::Warning("The town's chat button finds no chat service");
        return;
    }
    chat->StartConnection();
    listener_ = chat->AddOnMessageUpdate([this](const std::string& message) { UpdateChatBox(message); });
    // Set only after the subscription, so OnDestroy knows that the token is a real one.
    listening_ = true;
}

void WorldChatController::OnDestroy() {
    // The service is looked up again because it may be gone by now; the listener captures this
    // object and must not outlive it.
    if (listening_)
        if (ChatController* chat = ChatController::Instance())
            chat->RemoveOnMessageUpdate(listener_);
    ReleaseInstance();
}

void WorldChatController::OpenChatPanel() {
    if (auto* animator = gameObject().GetComponent<engine::Animator>())
        animator->Play("Popup");
    if (ChatController* chat = ChatController::Instance())
        chat->DisplayChat();
    engine::Show(newMessageIndicator, false);
}

// The message text is not used; its arrival alone lights the indicator.
void WorldChatController::UpdateChatBox(const std::string&) {
    engine::Show(newMessageIndicator, true);
}

WorldChatController& WorldChatController::Build(engine::Object& building) {
    building.AddComponent<engine::Animator>();
    auto& controller = building.AddComponent<WorldChatController>();
    if (engine::Object* button = building.Find("Button"))
        controller.openChatButton = engine::Handle<engine::Button>(button->GetComponent<engine::Button>());
    engine::Image& indicator = engine::MakeImage(building, "NewMessageIndicator", "NewMessage");
    indicator.described = true;
    indicator.gameObject().SetActive(false);
    controller.newMessageIndicator = engine::Handle<engine::Object>(&indicator.gameObject());
    return controller;
}

} // namespace game
