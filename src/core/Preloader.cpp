/*
 * Keeps a consent panel up until acceptance is stored in the preferences. Build creates the panel
 * and wires its buttons, CheckPrivacy shows or hides it by the stored flag, and FinishPrivacy
 * writes that flag and hides it. Opening the terms changes neither the flag nor the panel.
 */
#include "core/Preloader.h"

#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/UiBuild.h"

namespace game {

using engine::Engine;

void Preloader::CheckPrivacy() {
    // A missing key reads as 0, and only exactly 1 counts as accepted.
    const bool accepted = Engine::Current().prefs().GetInt(kPrivacyKey, 0) == 1;
    if (engine::Object* panel = privacyPanel.Get())
        panel->SetActive(!accepted);
}

void Preloader::ShowPrivacyPolicy() {
    Engine::Current().application().OpenURL(termsOfServiceUrl);
}

void Preloader::FinishPrivacy() {
    auto& prefs = Engine::Current().prefs();
    prefs.SetInt(kPrivacyKey, 1);
    // Saved at once, so the consent does not depend on a later save.
    prefs.Save();
    if (engine::Object* panel = privacyPanel.Get())
        panel->SetActive(false);
}

Preloader& Preloader::Build(engine::Object& parent) {
    engine::Object& root = parent.AddChild("Preloader");
    auto& preloader = root.AddComponent<Preloader>();
    engine::Object& panel = engine::MakePanel(root, "PrivacyPanel");
    engine::MakeText(panel, "Title", "Your privacy");
    engine::MakeText(panel, "Body",
                     "We use your device identifier and game data to run your account and improve the game. "
                     "Read the terms of service, then accept them to play.");
    engine::MakeButton(panel, "PrivacyPolicyButton", "Terms of service")
        .onClick.AddPersistentListener(engine::Wire(&preloader, &Preloader::ShowPrivacyPolicy));
    engine::MakeButton(panel, "AcceptButton", "Accept")
        .onClick.AddPersistentListener(engine::Wire(&preloader, &Preloader::FinishPrivacy));
    preloader.privacyPanel = engine::Handle<engine::Object>(&panel);
    // Copied at build time, so a later change of the setting does not reach this object.
    preloader.termsOfServiceUrl = Settings::Current().termsOfServiceUrl;
    return preloader;
}

} // namespace game
