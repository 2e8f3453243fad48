/*
 * Ties a currency-update subscription to this label's life: Start finds the text and subscribes,
 * OnDisable unsubscribes.
 */
#include "battle/TrasnferPotionCounter.h"

#include "backend/Profile.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <utility>

namespace game {

void TrasnferPotionCounter::Start() {
    transferPotionKey = gameObject().GetComponentInChildren<engine::Text>();
    currencyToken_ = Profile::SubscribeToCurrenyUpdate([this] { UpdateTransferPotiontext(); });
}

void TrasnferPotionCounter::OnDisable() {
    // The callback captures this, so it must not outlive the object; the exchange leaves an empty
    // token behind.
    Profile::UnsubscribeFromCurrenyUpdate(std::exchange(currencyToken_, {}));
}

TrasnferPotionCounter& TrasnferPotionCounter::Build(engine::Object& root) {
    engine::MakeText(root, "Count", "0");
    return root.AddComponent<TrasnferPotionCounter>();
}

} // namespace game
