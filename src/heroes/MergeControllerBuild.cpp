// The forge's scene: the objects and widgets the editor would hold, and what each button is wired to.
#include "core/CurrencyManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/MergeController.h"

#include <string>

namespace game {

namespace {

using engine::Handle;
using engine::MakeButton;
using engine::MakeImage;
using engine::MakeText;
using engine::Object;

// The lookup happens once, while the scene is being built: a label receives the translated text,
// not the term behind it.
std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

} // namespace

// Adds the controller to the root first, then stores each widget the view must change later in its
// mergeView as that widget is made. MergeView reaches the scene through these handles alone, so a
// new widget that has to be updated needs both a handle there and an assignment here.
void MergeController::Build(engine::Scene& scene) {
    Object& root = scene.CreateObject(kSceneName);
    engine::MakePanel(root, "Background");
    auto& forge = root.AddComponent<MergeController>();
    CurrencyManager::Build(root);
    MergeView& view = forge.mergeView;
    // The lambdas below capture this handle instead of the reference and resolve it at each click,
    // so a click that arrives once the controller is gone does nothing.
    const Handle<MergeController> self(&forge);

    Object& panel = engine::MakePanel(root, "ForgePanel", false);
    view.forgePanel = &panel;
    MakeText(panel, "Title", Term("Forge/Title"));
    view.tilesParent = &panel.AddChild("Items");

    Object& slots = panel.AddChild("Slots");
    // The loop index is at once the position in both view arrays, the slot number in MergeData and
    // the argument a click passes on. These numberings must stay equal, with 0 as the main slot.
    for (int slot = 0; slot < MergeData::kSlots; ++slot) {
        engine::Button& button = MakeButton(slots, "Slot" + std::to_string(slot),
                                            slot == 0 ? "Main slot" : "Slot " + std::to_string(slot));
        // An empty slot has nothing to give back; UpdateItemMergeSlot makes the button clickable
        // while the slot holds an item.
        button.interactable = false;
        view.slots[static_cast<std::size_t>(slot)] = &button;
        view.slotPictures[static_cast<std::size_t>(slot)] =
            &MakeImage(button.gameObject(), "Picture", view.emptySlotSprite);
        // slot is captured by value, so each button keeps its own number after the loop has moved
        // on.
        button.onClick.AddPersistentListener([self, slot] {
            if (MergeController* controller = self.Get())
                controller->DeSelectItem(slot);
        });
    }

    Object& preview = panel.AddChild("Preview");
    view.preview = &preview;
    MakeText(preview, "CostLabel", Term("Forge/Cost"));
    view.goldText = &MakeText(preview, "Gold", "0");
    view.attackText = &MakeText(preview, "Attack", "0");
    view.defenseText = &MakeText(preview, "Defense", "0");
    view.healthText = &MakeText(preview, "Health", "0");
    // Stays hidden until DisplayResults is called with active true.
    preview.SetActive(false);

    engine::Button& merge = MakeButton(panel, "MergeButton", Term("Forge/Merge"));
    // MergeButtonActivation switches it on once there is something to merge.
    merge.interactable = false;
    view.mergeButton = &merge;
    merge.onClick.AddPersistentListener(engine::Wire(&forge, &MergeController::MergeItems));
    MakeButton(panel, "BlockChainButton", "Blockchain items").onClick.AddPersistentListener([self] {
        if (MergeController* controller = self.Get())
            controller->SelectBlockChain(0);
    });

    Object& stack = panel.AddChild("StackPanel");
    view.stackPanel = &stack;
    MakeText(stack, "Label", Term("Forge/Copies"));
    view.stackInput =
        &engine::MakeInput(stack, "Copies", "Copies", engine::InputField::ContentType::IntegerNumber);
    // Makes the minus button first, then the plus button. Both share one listener body, and the
    // captured add tells them apart.
    for (const bool add : {false, true})
        MakeButton(stack, add ? "PlusButton" : "MinusButton", add ? "+" : "-")
            .onClick.AddPersistentListener([self, add] {
                if (MergeController* controller = self.Get())
                    controller->ChangeStack(add);
            });
    engine::Button& confirm = MakeButton(stack, "ConfirmButton", "Confirm");
    view.stackConfirm = &confirm;
    // Goes to the view rather than to a controller method: what happens with the count is decided
    // by the callback that was given to OpenStackPanel.
    confirm.onClick.AddPersistentListener([self] {
        if (MergeController* controller = self.Get())
            controller->mergeView.ConfirmStack();
    });
    stack.SetActive(false);

    Object& result = engine::MakePanel(root, "ResultPanel", false);
    view.resultPanel = &result;
    MakeText(result, "Title", Term("Forge/Result"));
    // A braced list is evaluated from left to right, so OldPicture is created before NewPicture
    // and they take positions 0 and 1.
    view.resultPictures = {&MakeImage(result, "OldPicture", ""), &MakeImage(result, "NewPicture", "")};
    view.oldPrestigeText = &MakeText(result, "OldPrestige", "0");
    view.newPrestigeText = &MakeText(result, "NewPrestige", "0");
    view.resultAttackText = &MakeText(result, "Attack", "0");
    view.resultDefenseText = &MakeText(result, "Defense", "0");
    view.resultHealthText = &MakeText(result, "Health", "0");
    // Hides the result panel and changes nothing else; the forge's data and slots are not
    // involved.
    MakeButton(result, "ResultOk", "OK").onClick.AddPersistentListener([self] {
        if (MergeController* controller = self.Get())
            engine::Show(controller->mergeView.resultPanel, false);
    });
    result.SetActive(false);

    // Hangs on the root and not on the forge panel, so showing or hiding that panel does not
    // decide whether the player can leave.
    MakeButton(root, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&forge, &MergeController::Close));
}

} // namespace game
