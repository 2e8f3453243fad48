#pragma once

#include "engine/Json.h"

#include <map>
#include <string>

namespace engine {
class Resources;
}

namespace game {

// Values of the deployment that the game's screens read: links, addresses and tokens. Defaults are
// built in; assets/settings.json (or a file given to the client) overrides any of them.
struct Settings {
    std::string termsOfServiceUrl = "https://orrindale.example/terms-of-service";
    // The title of the game at the backend.
    std::string titleId = "ORRD";
    // The backend's template of the password-recovery mail: 16 hexadecimal digits.
    std::string recoveryMailTemplateId = "4F2A9C61B07D3E85";
    std::string supportMailAddress = "support@orrindale.example";
    std::string webShopSalePage = "https://orrindale.example/shop/sale";
    // Where the version gate's buttons lead: the app's store page and the maker's news.
    std::string storePageUrl = "https://play.google.com/store/apps/details?id=example.orrindale";
    std::string newsPageUrl = "https://orrindale.example/news";
    // The settings panel's links: the privacy page and the maker's social pages.
    std::string privacyPageUrl = "https://orrindale.example/privacy";
    std::string twitterUrl = "https://twitter.com/orrindale";
    std::string discordUrl = "https://discord.gg/orrindale";
    std::string telegramUrl = "https://t.me/orrindale";

    // Six-character tokens of the attribution service's events.
    std::string registrationEventToken = "r3g1st";
    std::string stageBattleStartEventToken = "s7b2xe";
    std::string arenaBattleStartEventToken = "a9b4tm";
    std::string arenaWinEventToken = "w2a6nd";
    std::string stageEndEventToken = "e5s1gv";
    // The arena panel showing a rank in the 3rd or the 4th trophy band.
    std::string arenaThirdBandEventToken = "a3rdbd";
    std::string arenaFourthBandEventToken = "a4thbd";
    // The stage milestones: the token of a win of each of these stages, by the stage's level in decimal.
    std::map<std::string, std::string> stageMilestoneEventTokens{{"1", "m01stg"},  {"10", "m10stg"},
                                                                 {"21", "m21stg"}, {"32", "m32stg"},
                                                                 {"43", "m43stg"}, {"54", "m54stg"}};
    // The hero panel: a purchase of any hero, an upgrade, and the extra purchase event of a few heroes,
    // by the hero's name.
    std::string heroPurchaseEventToken = "h8b3pq";
    std::string heroUpgradeEventToken = "u4h7lv";
    std::map<std::string, std::string> heroPurchaseEventTokens{
        {"Wukong", "wk17hb"}, {"Samurai", "sm14hb"}, {"Damaratus", "dm16hb"}};

    // A player level reached: the token of each milestone level, by the level in decimal, and the token of
    // every level-up.
    std::map<std::string, std::string> levelEventTokens{
        {"6", "l06rch"}, {"8", "l08rch"}, {"10", "l10rch"}, {"12", "l12rch"}};
    std::string levelUpEventToken = "lv4upx";
    // An entry into the sanctum of mysteries.
    std::string sanctumEntryEventToken = "s0m3nt";

    // The rewarded-advert network's key of this app: nine characters.
    std::string adsAppKey = "1d4f7a2c9";

    // The chat server: its address and the title's key at it (ten characters).
    std::string chatHost = "chat.orrindale.example";
    std::string chatServerKey = "c7h2a9t4k1";
    // The machine-translation service the chat's rows use, scheme and host ("https://host"); empty: none,
    // and a translation fails with the reason logged.
    std::string translationEndpoint;

    // The account the local stand-in of the wallet app approves pairings with (a checksummed address).
    std::string walletAccount = "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf";
    // The private key that stand-in signs with (64 hexadecimal digits); it must be walletAccount's key.
    std::string walletSigningKey = "0000000000000000000000000000000000000000000000000000000000000001";
    // The attribution events of a linked wallet and of a mint.
    std::string walletSignEventToken = "g0pym5";
    std::string walletLinkEventToken = "w1mqj9";
    std::string walletMintEventToken = "s8kfa3";
    // The public chain explorer's base address (a transaction is "<base>tx/<hash>").
    std::string chainExplorerUrl = "https://polygonscan.com/";

    // The settings of this run.
    static Settings& Current();
    // Reads the "settings" asset over the defaults; a missing asset keeps them, a bad one is logged.
    static void Load(engine::Resources& resources);
};

RECORD_JSON(Settings, termsOfServiceUrl, titleId, recoveryMailTemplateId, supportMailAddress, webShopSalePage,
            storePageUrl, newsPageUrl, registrationEventToken, stageBattleStartEventToken,
            arenaBattleStartEventToken, arenaWinEventToken, stageEndEventToken, stageMilestoneEventTokens,
            heroPurchaseEventToken, heroUpgradeEventToken, heroPurchaseEventTokens, levelEventTokens,
            levelUpEventToken, adsAppKey, privacyPageUrl, twitterUrl, discordUrl, telegramUrl,
            sanctumEntryEventToken, arenaThirdBandEventToken, arenaFourthBandEventToken, chatHost,
            chatServerKey, translationEndpoint, walletAccount, walletSigningKey, walletSignEventToken,
            walletLinkEventToken, walletMintEventToken, chainExplorerUrl)

} // namespace game
