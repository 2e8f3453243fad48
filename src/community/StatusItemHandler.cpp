/*
 * Builds and fills one row of the status list. Build creates the widgets and keeps handles to
 * them; Setup then writes the texts, sets the icon and ties the button to the given action.
 */
#include "community/StatusItemHandler.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void StatusItemHandler::Setup(const std::string& messageTitle, const StatusMessage& message,
                              const std::optional<std::string>& statusIcon, Action onClick) {
    engine::Write(title, messageTitle);
    engine::Write(hint, message.messageHint);
    if (engine::Image* picture = icon.Get()) {
        picture->sprite = statusIcon.value_or("");
        // A message without an icon hides the picture's object as well as clearing its sprite.
        picture->gameObject().SetActive(statusIcon.has_value());
    }
    // The listener owns copies of the title and the message, so a later tap does not depend on the
    // caller's arguments.
    if (engine::Button* tap = button.Get())
        tap->onClick.AddListener([messageTitle, message, onClick = std::move(onClick)] {
            if (onClick)
                onClick(messageTitle, message);
        });
}

// The row is one button labelled with the item's title, so a tap on the title opens the message.
StatusItemHandler& StatusItemHandler::Build(engine::Object& root) {
    auto& row = root.AddComponent<StatusItemHandler>();
    engine::Image& icon = engine::MakeImage(root, "Icon", "");
    icon.described = true;
    row.icon = &icon;
    engine::Button& button = engine::MakeButton(root, "Button", "");
    row.button = &button;
    // The title is the button's own label, not a separate text.
    if (engine::Object* label = button.gameObject().Find("Text"))
        row.title = label->GetComponent<engine::Text>();
    row.hint = &engine::MakeText(root, "Hint", "");
    return row;
}

} // namespace game
