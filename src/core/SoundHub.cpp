/*
 * Each handler looks up the sound service when pressed and plays one fixed effect without looping,
 * so a press with no service does nothing.
 */
#include "core/SoundHub.h"

#include "core/SoundManager.h"

namespace game {

void SoundHub::ClickSound() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Click", false);
}

void SoundHub::SelectSound() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Select", false);
}

void SoundHub::PopupSound() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Popup", false);
}

} // namespace game
