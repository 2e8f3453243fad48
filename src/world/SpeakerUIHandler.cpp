/*
 * Shows one line of a conversation in the dialog box. Build creates the box with its portrait,
 * text and hidden marker, and SetDialog translates a line, puts in the player's name, and then
 * fills and shows the box.
 */
#include "world/SpeakerUIHandler.h"

#include "backend/Profile.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "world/Dialog.h"

namespace game {

namespace {

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a name that itself holds "[NAME]" cannot loop
    // forever. In "Hi [NAME]!" with "Max", the match is at 3 and the search goes on at 6. from
    // must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void SpeakerUIHandler::SetDialog(const Dialog& dialog) {
    std::string shown = engine::Engine::Current().localization().Translate(dialog.dialogText);
    // Done after translation, because the placeholder is looked for in the translated text. A
    // player without a name leaves a gap.
    ReplaceAll(shown, "[NAME]", Profile::GetProfileData().playerName.value_or(""));
    engine::Write(dialogText, std::move(shown));
    engine::Picture(characterPicture, "Characters/" + dialog.speakerCharacter);
    engine::Show(next, false);
    // Shown last, when text and portrait are already those of the new line.
    gameObject().SetActive(true);
}

SpeakerUIHandler& SpeakerUIHandler::Build(engine::Object& parent) {
    engine::Object& box = parent.AddChild("SpeakerUI");
    auto& handler = box.AddComponent<SpeakerUIHandler>();
    engine::Image& portrait = engine::MakeImage(box, "CharacterPicture", "");
    portrait.described = true;
    handler.characterPicture = &portrait;
    handler.dialogText = &engine::MakeText(box, "DialogText", "");
    engine::Object& next = box.AddChild("Next");
    next.SetActive(false);
    handler.next = &next;
    return handler;
}

} // namespace game
