#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "protocol/InventoryItem.h"
#include "protocol/MintRecords.h"
#include "wallet/WalletData.h"
#include "wallet/WalletView.h"

#include <string>

namespace engine {
class Scene;
}

namespace game {

// The wallet screen: the player's tradable items still held in the game, to mint one to the linked wallet
// by holding the confirm button, beside the transfer potions owned and the VIP level's limit, and the
// history of past mints with links to the chain explorer and a mail to report a stuck one. The backend's
// "MintItem" decides; a refusal shows its message and changes nothing.
//
// The hold counts on the engine's real-time clock: from the press, each step of 0.1 s and a frame adds
// 0.1 until totalTimeHolded is reached, which starts one mint; a release sets the counter below 0 and
// empties the loader.
class WalletController : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "WalletPanel";
    static constexpr const char* kMintItem = "MintItem";
    static constexpr const char* kTransactionHistory = "TransactionHistory";
    static constexpr const char* kMintTimeout = "Connection timeout, please try again shortly";
    static constexpr const char* kHistoryTimeout = "Connection Timeout, please check your connection";
    static constexpr float kHoldStep = 0.1f;

    WalletData walletData;
    WalletView walletView;
    float totalTimeHolded = 1.0f;
    float currentTime = 0; // 0 or less: not holding
    std::string selectedId;

    void Start() override;
    void OnDestroy() override;

    void FillData();
    void SetupView(bool activePanel);
    void ReadTransactionHistory();
    void OnHoldConfirmDown();
    void OnHoldConfirmExit();
    void MintItem(const std::string& itemId);

    // The panel over the profile panel.
    static void BuildPanel(engine::Scene& scene);

private:
    engine::Routine Hold();
    void OnFocusChanged(bool focused);
    void OnMinted(const protocol::InventoryItem& item, const protocol::MintResult& reply);

    engine::EventToken focusToken_{};
};

} // namespace game
