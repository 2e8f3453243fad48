/*
 * Edits the formation that CharactersDataManager holds, a list of hero names in which an empty
 * text is a free slot, and moves the hero objects to match it. CheckTeam does the layout: it
 * returns the heroes to the list, places those the formation names, and wires their buttons to
 * AddHero or RemoveHero. Both of these change the formation first and then end in CheckTeam, so
 * the screen follows the data. SaveFormation sends the list to the backend and raises a shared
 * event when the answer is true.
 */
#include "heroes/TeamSelection.h"

#include "backend/PlayfabManager.h"
#include "core/CurrencyManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/ItemEnumNames.h"
#include "protocol/ResponseBody.h"

#include <string>
#include <utility>

namespace game {

namespace {

// One event shared by all instances of the screen, so a listener can register before a screen
// exists and stays registered after it closes.
engine::Static<engine::Event<>> onFormationSaved;

std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

} // namespace

// The caller has to keep the returned token, since RemoveOnFormationSaved takes it to find the
// callback again.
engine::EventToken TeamSelection::AddOnFormationSaved(std::function<void()> formationSaved) {
    return onFormationSaved->Add(std::move(formationSaved));
}

void TeamSelection::RemoveOnFormationSaved(engine::EventToken token) {
    onFormationSaved->Remove(token);
}

// Lays the screen out twice: at once from the formation held in memory, and again when the stored
// one has loaded.
void TeamSelection::OnEnable() {
    SoundManager::PlayEffect("Popup");
    CheckTeam();
    // The stored formation replaces whatever was left unsaved the last time.
    engine::Handle<TeamSelection> self(this);
    // The answer can arrive after the screen is gone, so the callback goes through a handle and
    // then does nothing.
    CharactersDataManager::LoadCharacterFormation([self] {
        if (TeamSelection* screen = self.Get())
            screen->CheckTeam();
    });
}

// Works in two passes, and can be repeated at will. The first resets every hero that still has an
// object to the list, and the second moves the placed ones out. Running the first pass completely
// before the second is what brings a replaced hero back to the list.
void TeamSelection::CheckTeam() {
    for (std::size_t entry = 0; entry < heroesItems.size(); ++entry) {
        const HeroItem& item = heroesItems[entry];
        const std::string name(ItemEnumNames::Name(item.hero));
        engine::Object* heroObject = item.heroObject.Get();
        if (!heroObject)
            continue;
        // A hero without a roster record is hidden, not removed, so entry numbers stay the same
        // when the player gains one.
        heroObject->SetActive(CharactersDataManager::GetCharacter(name).has_value());
        engine::Write(item.heroLevel, std::to_string(CharactersDataManager::GetCharacterLevel(name)));
        if (engine::Button* button = item.heroListItem.Get()) {
            // This method runs after every tap, so without the clearing the callbacks would pile
            // up and one tap would add a hero several times.
            button->onClick.RemoveAllListeners();
            // The entry number is captured by value; AddHero looks the hero up again by it.
            button->onClick.AddListener([this, entry] { AddHero(entry); });
        }
        PutBackInList(*heroObject);
    }

    // The formation keeps its stored length. A name the screen cannot place (unknown, a hero already
    // placed, or an entry past the last slot) becomes an empty text, so a save never sends what the
    // player cannot see.
    std::vector<std::string> formation = CharactersDataManager::GetFormation();
    // Indexed by the entry in heroesItems, not by slot, so it can tell that a hero was already
    // placed in an earlier slot.
    std::vector<bool> placed(heroesItems.size(), false);
    for (std::size_t slot = 0; slot < formation.size(); ++slot) {
        std::string& name = formation[slot];
        if (name.empty())
            continue;
        const std::optional<std::size_t> entry = EntryOf(name);
        // The slot is checked along with the entry, so a null object stands for an unknown name, a
        // slot past the end or a missing object alike.
        engine::Object* heroObject =
            entry && slot < heroSlots.size() ? heroesItems[*entry].heroObject.Get() : nullptr;
        // The null test comes first because without an entry there is no index for placed. With
        // the same hero in slots 0 and 1, slot 0 keeps it, and slot 1 finds its flag set and is
        // emptied.
        if (!heroObject || placed[*entry]) {
            engine::Log::Warning("The formation's \"{}\" in slot {} cannot be placed; the slot is left empty",
                                 name, slot);
            name.clear();
            continue;
        }
        placed[*entry] = true;
        PlaceInSlot(*heroObject, slot);
        SoundManager::PlayEffect("Select");
        if (engine::Button* button = heroesItems[*entry].heroListItem.Get()) {
            // Replaces the AddHero callback from the first pass, so the same button now takes the
            // hero out of this slot.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([this, slot] { RemoveHero(slot); });
        }
    }
    // The cleaned copy goes back to the roster, so later searches for a free slot count the
    // emptied entries as free.
    CharactersDataManager::SetFormation(std::move(formation));
}

// Filled, empty, filled gives 1. Three filled entries give 0, and so does a formation without
// entries, so the caller must check the result against the length.
std::int32_t TeamSelection::SearchForNextTeamPosition() const {
    const std::vector<std::string>& formation = CharactersDataManager::GetFormation();
    for (std::size_t index = 0; index < formation.size(); ++index)
        if (formation[index].empty())
            return static_cast<std::int32_t>(index);
    return 0;
}

void TeamSelection::AddHero(std::size_t entry) {
    if (entry >= heroesItems.size() || heroSlots.empty())
        return;
    const HeroItem& item = heroesItems[entry];
    std::vector<std::string> formation = CharactersDataManager::GetFormation();
    // With a full formation this is 0, and the hero in slot 0 is overwritten below; the closing
    // CheckTeam returns that hero to the list.
    const auto index = static_cast<std::size_t>(SearchForNextTeamPosition());
    // A formation of length 0 also yields index 0, and this check keeps the write below from going
    // past its end.
    if (index >= formation.size() || index >= heroSlots.size())
        return;
    formation[index] = std::string(ItemEnumNames::Name(item.hero));
    CharactersDataManager::SetFormation(std::move(formation));
    if (engine::Object* heroObject = item.heroObject.Get())
        PlaceInSlot(*heroObject, index);
    SoundManager::PlayEffect("Select");
    CheckTeam();
}

void TeamSelection::RemoveHero(std::size_t slot) {
    std::vector<std::string> formation = CharactersDataManager::GetFormation();
    if (slot >= formation.size())
        return;
    // The entry has to be looked up before the name is cleared, because the name is the link to
    // the hero's object.
    const std::optional<std::size_t> entry = EntryOf(formation[slot]);
    // The text is emptied and not erased from the vector, so heroes in later slots keep their
    // places: taking out slot 0 of three leaves slots 1 and 2 unchanged.
    formation[slot].clear();
    CharactersDataManager::SetFormation(std::move(formation));
    if (entry)
        if (engine::Object* heroObject = heroesItems[*entry].heroObject.Get())
            PutBackInList(*heroObject);
    CheckTeam();
}

void TeamSelection::SaveFormation() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        engine::Log::Error("No request layer to save the formation with");
        return;
    }
    // The script takes the wrapped array as a record's JSON text.
    const std::string formation = engine::JsonHelper::ToJson(CharactersDataManager::GetFormation());
    // The callback captures nothing of the screen, so the answer is still handled when the player
    // has closed it in the meantime.
    playfab->ExecuteCloudScript(
        kSaveFormationScript, engine::Json(formation), [](const engine::Json& result) {
            // Saved is true; a refusal is a ResponseBody with the message to show.
            if (result.is_boolean() && result.get<bool>())
                return onFormationSaved->Raise();
            const auto refusal =
                engine::ReadRecord<protocol::ResponseBody>(PlayfabManager::ValueText(result));
            // A refusal is shown to the player only when it reads as a ResponseBody with its error
            // flag set. Any other answer goes to the log with its text.
            if (refusal && refusal->error)
                PlayfabManager::ShowPopup(refusal->errorMessage);
            else
                engine::Log::Error("{} answered {}, not true: the formation is not saved",
                                   kSaveFormationScript, PlayfabManager::ValueText(result));
        });
}

void TeamSelection::UpdateFormationStats() {
    for (const std::string& name : CharactersDataManager::GetFormation())
        CharactersDataManager::UpdateCharacterStats(name);
}

void TeamSelection::Close() {
    SoundManager::PlayEffect("Click");
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
    else
        engine::Engine::Current().scenes().UnloadSceneAsync(kSceneName);
}

void TeamSelection::PutBackInList(engine::Object& heroObject) {
    engine::Object* list = content.Get();
    if (!list)
        return;
    // Out and in again, so the list keeps the order of heroesItems however heroes came back to it.
    heroObject.SetParent(nullptr);
    heroObject.SetParent(list);
    // The position is relative to the parent, so the offset from the previous parent is cleared.
    heroObject.transform().localPosition = {};
}

// For a slot out of range or without an object, the hero stays under its current parent.
void TeamSelection::PlaceInSlot(engine::Object& heroObject, std::size_t slot) {
    engine::Object* target = slot < heroSlots.size() ? heroSlots[slot].Get() : nullptr;
    if (!target)
        return;
    heroObject.SetParent(target);
    heroObject.transform().localPosition = {};
}

// Compares parsed hero classes, not texts. The result is empty both for a name that does not parse
// and for a hero without an entry on this screen.
std::optional<std::size_t> TeamSelection::EntryOf(const std::string& heroName) const {
    const auto hero = ItemEnumNames::ParseHeroClass(heroName);
    if (!hero)
        return std::nullopt;
    for (std::size_t entry = 0; entry < heroesItems.size(); ++entry)
        if (heroesItems[entry].hero == *hero)
            return entry;
    return std::nullopt;
}

void TeamSelection::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", Term("Formation/Title"));
    auto& screen = root.AddComponent<TeamSelection>();
    CurrencyManager::Build(root);
    engine::Object& slots = root.AddChild("Slots");
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        // Object names and captions count from 1, while the formation index counts from 0: "Slot1"
        // is entry 0.
        engine::Object& holder = slots.AddChild("Slot" + std::to_string(slot + 1));
        engine::MakeText(holder, "Caption", Term("Formation/Slot") + " " + std::to_string(slot + 1));
        screen.heroSlots.emplace_back(&holder);
    }
    engine::MakeText(root, "ListCaption", Term("Formation/Heroes"));
    engine::Object& list = root.AddChild("Content");
    screen.content = &list;
    using protocol::HeroClass;
    // Walks the enumeration by number, so the classes from the first to the last must have
    // consecutive values. This order becomes that of heroesItems and so of the list on screen.
    for (auto value = static_cast<std::int32_t>(HeroClass::Tamberlow);
         value <= static_cast<std::int32_t>(HeroClass::Alderis); ++value) {
        const auto hero = static_cast<HeroClass>(value);
        const std::string name(ItemEnumNames::Name(hero));
        engine::Object& heroObject = list.AddChild(name);
        HeroItem item;
        item.hero = hero;
        item.heroListItem = &engine::MakeButton(heroObject, "HeroButton", name);
        item.heroLevel = &engine::MakeText(heroObject, "Level", "1");
        item.heroObject = &heroObject;
        // Starts hidden; CheckTeam shows the hero once the roster has a record of it and replaces
        // the placeholder level.
        heroObject.SetActive(false);
        screen.heroesItems.push_back(std::move(item));
    }
    engine::Button& save = engine::MakeButton(root, "SaveButton", Term("Formation/Save"));
    save.onClick.AddPersistentListener(engine::Wire(&screen, &TeamSelection::SaveFormation));
    // Second listener on the same button: a tap on Save also asks for the statistics of the
    // formation's heroes.
    save.onClick.AddPersistentListener(engine::Wire(&screen, &TeamSelection::UpdateFormationStats));
    engine::MakeButton(root, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&screen, &TeamSelection::Close));
}

} // namespace game
