/*
 * Runs a shop screen where units are recruited for gold and runes. Start finds the widgets by
 * their position in the panels, loads the balances and restores the unlocked flags from the
 * preferences. BuyUnit checks the selected unit against those local balances and flags, then Pay
 * charges one currency after another through the backend. Recruit runs only after the last charge
 * has succeeded, and records the unit in memory, in the preferences and in the player data. The
 * paying_ flag spans the whole chain, so one purchase runs at a time.
 */
#include "shops/ShopManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"
#include "platform/backend/BackendClient.h"
#include "protocol/CurrencyKeys.h"
#include "shops/LegacyUnits.h"
#include "shops/StatsList.h"

namespace game {

namespace {

using engine::Log;

constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Vector3 kFullViewShake{50, 70, 0};
constexpr double kFullViewShakeSeconds = 0.3;

// Null for a dead handle or an index past the end, so lookups can be chained without checks
// between them.
engine::Object* ChildAt(const engine::Handle<engine::Object>& parent, std::size_t index) {
    engine::Object* object = parent.Get();
    return object && index < object->childCount() ? &object->child(index) : nullptr;
}

template <class T> engine::Handle<T> ComponentOf(engine::Object* object) {
    return engine::Handle<T>(object ? object->GetComponent<T>() : nullptr);
}

// A missing parent, child or text component leaves the screen as it is.
void WriteChild(engine::Object* parent, std::size_t index, const std::string& text) {
    if (parent && index < parent->childCount())
        if (auto* label = parent->child(index).GetComponent<engine::Text>())
            label->text = text;
}

// The recruit button's label and colour.
void PaintButton(const engine::Handle<engine::Button>& button, const char* label, engine::Color color) {
    engine::Button* widget = button.Get();
    if (!widget)
        return;
    if (engine::Object* text = widget->gameObject().Find("Text"))
        if (auto* caption = text->GetComponent<engine::Text>())
            caption->text = label;
    if (auto* image = widget->gameObject().GetComponent<engine::Image>())
        image->color = color;
}

} // namespace

void ShopManager::Awake() {
    _stats = {0, 0, 0};
}

void ShopManager::Start() {
    engine::Engine& engine = engine::Engine::Current();
    if (engine::Object* button = engine.scenes().FindObject("BuyButton"))
        _buyButton = button->GetComponent<engine::Button>();
    // The widgets are found by child index, so reordering the children of either panel in the
    // scene breaks these bindings.
    typ = ComponentOf<engine::Image>(ChildAt(_infoPanel, 0));
    priceText = ComponentOf<engine::Text>(ChildAt(_infoPanel, 1));
    nameText = ComponentOf<engine::Text>(ChildAt(_infoPanel, 3));
    // Both names refer to the same text, so writing one overwrites the other.
    typText = nameText;
    skillIcon =
        ComponentOf<engine::Image>(ChildAt(engine::Handle<engine::Object>(ChildAt(_statsPanel, 6)), 0));
    skillText = ChildAt(_statsPanel, 7);
    // Stops at the first root object that yields a StatsList; if none does, the handle stays empty
    // and ShowStats does nothing.
    for (std::size_t i = 0; i < gameObject().scene().rootCount() && !theStatList; ++i)
        theStatList = gameObject().scene().root(i).GetComponentInChildren<StatsList>(true);

    ReadBalances();
    // The callback holds a handle because it may be called when the shop is gone. The subscription
    // is made before the inventory request below, so that a currency update following the request
    // is received.
    const engine::Handle<ShopManager> self(this);
    currencyToken_ = Profile::SubscribeToCurrenyUpdate([self] {
        if (ShopManager* shop = self.Get())
            shop->ReadBalances();
    });
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, true);
    // Only keys that exist are applied; a unit without one keeps the flag it already has.
    const engine::Prefs& prefs = engine.prefs();
    for (const LegacyUnit& unit : kLegacyUnits)
        if (prefs.HasKey(unit.preferenceKey))
            _unitUnlocked[static_cast<std::size_t>(unit.unit)] = prefs.GetInt(unit.preferenceKey) != 0;
}

void ShopManager::OnDestroy() {
    Profile::UnsubscribeFromCurrenyUpdate(currencyToken_);
}

// Refreshes the copies that BuyUnit checks prices against; PayFrom also lowers them as charges
// succeed.
void ShopManager::ReadBalances() {
    gd = Profile::GetGold();
    rn = Profile::GetMagicRune();
}

// Changes the display only: BuyUnit takes its unit from _unitNumber, not from these arguments. A
// fullView outside the panel list, such as -1, leaves all the full views hidden.
void ShopManager::UnitSelection(const std::string& name, int price, int fullView, const std::string& typIcon,
                                const std::string& skill, const std::string& skillName,
                                const std::string& skillDes, bool unlocked) {
    for (const auto& panel : _fullViewPanels)
        engine::Show(panel, false);
    if (fullView >= 0 && fullView < static_cast<int>(_fullViewPanels.size())) {
        const engine::Handle<engine::Object>& view = _fullViewPanels[static_cast<std::size_t>(fullView)];
        engine::Show(view, true);
        if (engine::Object* picture = view.Get())
            engine::Tween::ShakeRotation(*picture, kFullViewShake, kFullViewShakeSeconds);
    }
    engine::Write(nameText, name);
    engine::Write(priceText, std::to_string(price));
    engine::Picture(typ, typIcon);
    engine::Picture(skillIcon, skill);
    WriteChild(skillText.Get(), 0, skillName);
    WriteChild(skillText.Get(), 1, skillDes);
    if (unlocked)
        PaintButton(_buyButton, kPurchased, kGreen);
    else
        PaintButton(_buyButton, kRecruit, engine::Color::White());
}

// Without a list or an entry for the name, the previous numbers stay in _stats and on screen.
void ShopManager::ShowStats(const std::string& name) {
    const StatsList* list = theStatList.Get();
    if (!list)
        return;
    const auto found = list->_heroStats.find(name);
    if (found == list->_heroStats.end())
        return;
    _stats = {found->second._attackPoints, found->second._defencePoints, found->second._rangePoints};
    for (std::size_t i = 0; i < statTexts.size(); ++i)
        engine::Write(statTexts[i], std::to_string(_stats[i]));
}

void ShopManager::BuyUnit() {
    // A number that matches no legacy unit never reaches payment; at most the button is repainted.
    const LegacyUnit* unit = LegacyUnitAt(_unitNumber);
    if (!unit) {
        const engine::Text* description = nullptr;
        if (engine::Object* text = skillText.Get(); text && text->childCount() > 1)
            description = text->child(1).GetComponent<engine::Text>();
        if (description && !description->text.empty())
            TurnButtonGreen();
        return;
    }
    // Missing funds, a unit recruited already or a recruit still being paid for: nothing happens.
    if (paying_ || _unitUnlocked[static_cast<std::size_t>(unit->unit)] || gd < unit->gold || rn < unit->runes)
        return;
    const engine::Handle<ShopManager> self(this);
    const int index = unit->unit;
    // Set before Pay, because with nothing to charge Pay completes within the call and clears the
    // flag again.
    paying_ = true;
    Pay(unit->gold, unit->runes, 0, [self, index] {
        if (ShopManager* shop = self.Get())
            shop->Recruit(index);
    });
}

// Queues the positive amounts in the fixed order gems, runes, gold. For 500 gold, 20 runes and 0
// gems the queue is runes 20, then gold 500; if all amounts are zero, onPaid runs at once.
void ShopManager::Pay(std::int32_t gold, std::int32_t magicRune, std::int32_t gemAmount,
                      std::function<void()> onPaid) {
    std::vector<Payment> payments;
    for (const Payment& payment :
         {Payment{gemAmount, protocol::CurrencyKeys::GM}, Payment{magicRune, protocol::CurrencyKeys::RN},
          Payment{gold, protocol::CurrencyKeys::GD}})
        if (payment.amount > 0)
            payments.push_back(payment);
    PayFrom(std::move(payments), 0, std::move(onPaid));
}

// Charges payments[index] and calls itself with index + 1 from the success callback, so a charge
// is not sent until the one before it has succeeded. With two payments the calls run with index 0,
// 1 and 2, and the last finds the end of the list and runs onPaid. Each way out on a living shop
// clears paying_.
void ShopManager::PayFrom(std::vector<Payment> payments, std::size_t index, std::function<void()> onPaid) {
    if (index == payments.size()) {
        paying_ = false;
        if (onPaid)
            onPaid();
        return;
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Error("No backend request layer: nothing is paid and nothing recruited");
        paying_ = false;
        return;
    }
    const Payment payment = payments[index];
    const engine::Handle<ShopManager> self(this);
    // Both callbacks carry copies of the list and the position, as they may run after this call
    // has returned.
    playfab->SubstractCurrency(
        payment.amount, payment.key,
        [self, payments, index, onPaid] {
            ShopManager* shop = self.Get();
            if (!shop)
                return;
            // Keeps the local balances in step with the charge; gems have no local balance here.
            const Payment& paid = payments[index];
            if (paid.key == protocol::CurrencyKeys::RN)
                shop->rn -= paid.amount;
            else if (paid.key == protocol::CurrencyKeys::GD)
                shop->gd -= paid.amount;
            shop->PayFrom(payments, index + 1, onPaid);
        },
        [self, payments, index] {
            ShopManager* shop = self.Get();
            if (!shop)
                return;
            shop->paying_ = false;
            std::string taken;
            // The entries before index are the charges that went through. A refusal at index 0
            // leaves the text empty and gives the warning; a refusal at index 1 names the first
            // payment.
            for (std::size_t i = 0; i < index; ++i)
                taken += (taken.empty() ? "" : " and ") + std::to_string(payments[i].amount) + " " +
                         std::string(protocol::CurrencyCode(payments[i].key));
            if (taken.empty())
                Log::Warning("The unit was not paid for and is not recruited");
            else
                Log::Error(
                    "The {} of the unit was refused after {} had been taken: the unit is not recruited "
                    "and what was taken is not given back",
                    protocol::CurrencyCode(payments[index].key), taken);
        });
}

// Called once everything is paid. The flag blocks a second purchase in this session, and the
// preference lets Start restore it in the next.
void ShopManager::Recruit(int index) {
    const LegacyUnit* unit = LegacyUnitAt(index);
    if (!unit)
        return;
    _unitUnlocked[static_cast<std::size_t>(index)] = true;
    engine::Engine::Current().prefs().SetInt(unit->preferenceKey, 1);
    UnlockCharacterWindow(std::string(unit->windowName));
    SaveCharacters(std::string(unit->recruitedName));
    TurnButtonGreen();
}

// A unit recruited as "X" is stored under the prefix plus "X" with the value "XUnlocked". Without
// a backend, or when the write fails, the local unlock made by Recruit still stands.
void ShopManager::SaveCharacters(const std::string& name) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->UpdateUserData(
        {{kUnitsKeyPrefix + name, name + "Unlocked"}}, [] { Log::Message("user Data successfully Updated"); },
        [](const platform::backend::BackendError& error) {
            Log::Error("The recruited unit was not written to the player data: error {} ({})", error.code,
                       error.message);
        });
}

// Without the window nothing is shown; a missing title or body is skipped on its own.
void ShopManager::UnlockCharacterWindow(const std::string& main) {
    engine::Object* window = popUpWindow.Get();
    if (!window)
        return;
    window->SetActive(true);
    if (engine::Object* title = window->Find("TitelText"))
        if (auto* text = title->GetComponent<engine::Text>())
            text->text = kUnlockTitle;
    if (engine::Object* body = window->Find("MainText"))
        if (auto* text = body->GetComponent<engine::Text>())
            text->text = kUnlockText + main;
}

void ShopManager::TurnButtonGreen() {
    PaintButton(_buyButton, kPurchased, kGreen);
}

// Clears every preference, not just the unit keys. The flags in _unitUnlocked are not touched, so
// units already loaded as recruited remain so on this screen.
void ShopManager::DeletePlayerPrefs() {
    engine::Engine::Current().prefs().DeleteAll();
}

} // namespace game
