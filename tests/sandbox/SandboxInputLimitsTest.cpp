// What the sandbox backend refuses as a hosted one does: texts that are not UTF-8, writes past the caps
// of player data, and password guessing (the lock-out), each refused with nothing changed.
#include "SandboxTestSupport.h"

#include "sandbox/backend/DataLimits.h"
#include "sandbox/backend/LoginLockout.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace sandbox_test {
namespace {

using platform::backend::UserData;
using sandbox::DataKind;
using sandbox::DataLimits;
using sandbox::LoginLockout;
using ::testing::HasSubstr;

// The four texts break UTF-8 in different ways, because a partial check lets some of them through:
// the last two have the right pattern of lead and continuation bytes, and only a check of the
// encoded value finds them.
const std::string kBadByte = "\xFF";           // never in UTF-8
const std::string kCutSequence = "Zo\xC3";     // a two-byte sequence without its second byte
const std::string kOverlong = "\xC0\xAF";      // '/' written in two bytes
const std::string kSurrogate = "\xED\xA0\x80"; // U+D800

// A plain struct and not a GoogleTest fixture, so that a test can build a new one for each of its
// cases. The members depend on those above them: the player comes from the ticket, and the
// character belongs to the player.
struct Fixture {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");
    std::string player = sandbox.PlayerOfSession(ticket).value();
    std::string character = sandbox.store().AddCharacter(player, "Paladin", "Hero").CharacterId;

    // Reads the store directly, so the answer does not depend on the client calls under test.
    UserData Data() { return sandbox.store().GetData(player, DataKind::User); }
    bool Registered(const std::string& username) {
        return sandbox.store().FindAccountByUsername(username).has_value();
    }
};

TEST(SandboxInputLimitsTest, TextThatIsNotUtf8IsRefusedEverywhereAndChangesNothing) {
    // One call with a bad text. The first function makes the call and returns the name of its
    // error, the second looks for traces of it afterwards. Both receive the fixture as a parameter
    // because it does not exist yet when the table is built.
    struct Case {
        const char* what;
        std::function<std::string(Fixture&)> call; // the refusal's error name
        std::function<bool(Fixture&)> unchanged;
    };
    // For calls where the table checks nothing beyond the error name.
    const auto nothing = [](Fixture&) { return true; };
    const auto noData = [](Fixture& f) { return f.Data().empty(); };
    const Case cases[] = {
        {"password login, password",
         [](Fixture& f) { return ErrorOf(f.sandbox.LoginWithPlayFab("ann", "secret" + kBadByte)); }, nothing},
        {"password login, user name",
         [](Fixture& f) { return ErrorOf(f.sandbox.LoginWithPlayFab("an" + kCutSequence, "secret1")); },
         nothing},
        {"e-mail login, address",
         [](Fixture& f) {
             return ErrorOf(f.sandbox.LoginWithEmailAddress("ann" + kBadByte + "@example.com", "secret1"));
         },
         nothing},
        {"e-mail login, password",
         [](Fixture& f) {
             // The surrogate stands in front of the good text here, while other cases have the bad
             // bytes at the end, so a check of one end alone would not do.
             return ErrorOf(f.sandbox.LoginWithEmailAddress("ann@example.com", kSurrogate + "secret"));
         },
         nothing},
        {"custom id", [](Fixture& f) { return ErrorOf(f.sandbox.LoginWithCustomID("bot" + kBadByte, true)); },
         [](Fixture& f) {
             // The login asked for an account to be created, so a check that came too late would
             // leave an identity behind under exactly these bytes.
             return !f.sandbox.store().FindIdentity(sandbox::IdentityKind::Custom, "bot" + kBadByte);
         }},
        {"device id",
         [](Fixture& f) { return ErrorOf(f.sandbox.LoginWithAndroidDeviceID(kOverlong + "phone", true)); },
         [](Fixture& f) {
             return !f.sandbox.store().FindIdentity(sandbox::IdentityKind::Device, kOverlong + "phone");
         }},
        {"registration, password of six bytes that are no characters",
         [](Fixture& f) {
             // Counted as bytes this password would be long enough, so a length check alone would
             // accept it.
             return ErrorOf(f.sandbox.RegisterPlayFabUser("knight", std::string(6, '\xFF'), "k@example.com"));
         },
         [](Fixture& f) { return !f.Registered("knight"); }},
        {"registration, address",
         [](Fixture& f) {
             // The byte E9 is an accented letter in Latin-1. In UTF-8 it opens a sequence of three
             // bytes, and the @ behind it cannot continue one.
             return ErrorOf(f.sandbox.RegisterPlayFabUser("knight", "secret1", "k\xE9@example.com"));
         },
         [](Fixture& f) { return !f.Registered("knight"); }},
        {"linking a name, password",
         [](Fixture& f) {
             // The guest's account exists already, so what must not happen is that it gains the
             // name while the password is refused.
             return ErrorOf(
                 f.sandbox.AddUsernamePassword(f.ticket, "knight", "k@example.com", "secret" + kOverlong));
         },
         [](Fixture& f) { return !f.Registered("knight"); }},
        {"recovery mail",
         [](Fixture& f) {
             return ErrorOf(f.sandbox.SendAccountRecoveryEmail("ann" + kBadByte + "@example.com", "t"));
         },
         [](Fixture& f) { return f.sandbox.recoveryMails().empty(); }},
        {"display name",
         [](Fixture& f) { return ErrorOf(f.sandbox.UpdateUserTitleDisplayName(f.ticket, "Zo\xEB")); },
         [](Fixture& f) { return f.sandbox.store().FindAccount(f.player)->displayName.empty(); }},
        {"data value",
         [](Fixture& f) {
             // The first pair is valid, and noData requires that it is not stored either: the
             // whole call is checked before anything is kept.
             return ErrorOf(f.sandbox.UpdateUserData(f.ticket, {{"A", "a"}, {"PlayerName", kCutSequence}}));
         },
         noData},
        {"data key",
         [](Fixture& f) {
             return ErrorOf(f.sandbox.UpdateUserData(f.ticket, {{"A", "a"}, {"Key" + kBadByte, "v"}}));
         },
         noData},
        {"character data value",
         [](Fixture& f) {
             return ErrorOf(f.sandbox.UpdateCharacterData(f.ticket, f.character, {{"Level", kSurrogate}}));
         },
         [](Fixture& f) { return f.sandbox.store().GetCharacterData(f.character, DataKind::User).empty(); }},
        {"function argument",
         [](Fixture& f) {
             platform::backend::ExecuteFunctionRequest request;
             request.FunctionName = "ConvertParty";
             // The bad byte sits in a member of an object, so the check must descend into the
             // argument. Writing such a value out as JSON text would throw with the library's
             // default settings.
             request.FunctionParameter = Json{{"name", "Zo" + kBadByte}};
             // The error is that of the call, not one inside an accepted reply: a bad text is
             // refused in the same way whatever the function is.
             return ErrorOf(f.sandbox.ExecuteFunction(f.ticket, request));
         },
         nothing},
        {"script argument",
         [](Fixture& f) {
             platform::backend::ExecuteCloudScriptRequest request;
             request.FunctionName = "GetAllWalletNFTs";
             request.FunctionParameter = Json(kCutSequence);
             return ErrorOf(f.sandbox.ExecuteCloudScript(f.ticket, request));
         },
         nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so neither stored data nor counted failed logins carry over,
        // and the order of the table does not matter.
        Fixture f;
        EXPECT_EQ(c.call(f), "InvalidParams");
        EXPECT_TRUE(c.unchanged(f));
    }
}

TEST(SandboxInputLimitsTest, PasswordsCountTheCharactersOfValidUtf8) {
    Fixture f;
    // Six two-byte characters: long enough. Three: too short, although six bytes.
    EXPECT_EQ(ErrorOf(f.sandbox.RegisterPlayFabUser(
                  "knight", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "k@example.com")),
              "");
    // Signing in with the same twelve bytes shows that the password was stored whole, and not cut
    // or altered by the counting of characters.
    EXPECT_EQ(
        ErrorOf(f.sandbox.LoginWithPlayFab("knight", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4")),
        "");
    const auto shortOne =
        f.sandbox.RegisterPlayFabUser("squire", "\xC3\xA4\xC3\xA4\xC3\xA4", "s@example.com");
    ASSERT_EQ(ErrorOf(shortOne), "InvalidParams");
    // The detail names the field at fault, which the error name alone does not: a bad address
    // would be InvalidParams as well.
    EXPECT_EQ(shortOne.error().details.at(0).first, "Password");
    // The same six bytes as stray ones are no characters at all.
    const auto stray = f.sandbox.RegisterPlayFabUser("squire", "\xA4\xA4\xA4\xA4\xA4\xA4", "s@example.com");
    // A4 is a continuation byte with no lead byte before it. The error name is the same as for a
    // password that is too short, so the text of the detail is what separates the two.
    ASSERT_EQ(ErrorOf(stray), "InvalidParams");
    EXPECT_THAT(stray.error().details.at(0).second.at(0), HasSubstr("UTF-8"));
}

// Makes distinct keys such as Key0 and Key1 with values of the given size. A different prefix
// makes a later call add keys instead of overwriting earlier ones. The size must be above zero, as
// an empty value would mean a removal.
std::vector<std::pair<std::string, std::string>> Keys(std::size_t count, std::size_t valueBytes,
                                                      const std::string& prefix = "Key") {
    std::vector<std::pair<std::string, std::string>> data;
    for (std::size_t i = 0; i < count; ++i)
        data.emplace_back(prefix + std::to_string(i), std::string(valueBytes, 'v'));
    return data;
}

TEST(SandboxInputLimitsTest, AWritePastTheCapsIsRefusedWholeAndChangesNothing) {
    Fixture f;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> data;
        const char* error;
    };
    // Two kinds of refusal: too many keys make the call itself malformed, while a value that is
    // too long is reported as a matter of size. The first and the last row are one step past their
    // cap.
    const Case refused[] = {
        {"one key too many", Keys(DataLimits::kMaxKeysPerCall + 1, 1), "InvalidParams"},
        {"a thousand keys", Keys(1000, 100), "InvalidParams"},
        {"a value one byte too long", Keys(1, DataLimits::kMaxValueBytes + 1), "DataLengthExceeded"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const auto reply = f.sandbox.UpdateUserData(f.ticket, c.data);
        ASSERT_EQ(ErrorOf(reply), c.error);
        EXPECT_FALSE(reply.error().message.empty());
        EXPECT_TRUE(f.Data().empty());
        // Character data has the same caps and the same errors. It is checked in the same round,
        // so the two update calls cannot drift apart unnoticed.
        EXPECT_EQ(ErrorOf(f.sandbox.UpdateCharacterData(f.ticket, f.character, c.data)), c.error);
        EXPECT_TRUE(f.sandbox.store().GetCharacterData(f.character, DataKind::User).empty());
    }
    // At the caps themselves a write goes through.
    EXPECT_EQ(ErrorOf(f.sandbox.UpdateUserData(f.ticket, Keys(DataLimits::kMaxKeysPerCall, 1))), "");
    // Together with the refused row of one byte more, this fixes the cap as inclusive: a value of
    // exactly kMaxValueBytes is accepted.
    EXPECT_EQ(
        ErrorOf(f.sandbox.UpdateUserData(f.ticket, {{"Big", std::string(DataLimits::kMaxValueBytes, 'v')}})),
        "");
}

TEST(SandboxInputLimitsTest, APlayersDataStopsGrowingAtItsTotalAndCanAlwaysShrink) {
    Fixture f;
    const std::size_t value = DataLimits::kMaxValueBytes - 100;
    // Full calls of the largest values, until the next one would pass the total.
    std::size_t calls = 0;
    // Asks before each call whether one more full call would still fit. Ten bytes per record are
    // allowed for the key, more than names such as B0-0 need, so the calls made here stay within
    // the total.
    for (; (calls + 1) * DataLimits::kMaxKeysPerCall * (value + 10) <= DataLimits::kMaxBytesPerOwner; ++calls)
        ASSERT_EQ(ErrorOf(f.sandbox.UpdateUserData(
                      f.ticket, Keys(DataLimits::kMaxKeysPerCall, value, "B" + std::to_string(calls) + "-"))),
                  "");
    const UserData before = f.Data();
    // A different prefix, so these keys are new. With the B names the call would replace existing
    // values and the total would not grow.
    const auto past = f.sandbox.UpdateUserData(f.ticket, Keys(DataLimits::kMaxKeysPerCall, value, "Past"));
    ASSERT_EQ(ErrorOf(past), "DataLengthExceeded");
    // The same error name stands for a single value that is too long, so the number in the message
    // shows that it was the total that refused this call.
    EXPECT_THAT(past.error().message, HasSubstr(std::to_string(DataLimits::kMaxBytesPerOwner)));
    EXPECT_EQ(f.Data().size(), before.size());

    // Overwriting a key with a shorter value, and removing one, are accepted; the room they make is
    // then usable again.
    EXPECT_EQ(ErrorOf(f.sandbox.UpdateUserData(f.ticket, {{"B0-0", "short"}, {"B0-1", ""}})), "");
    // One record fewer, not two: B0-0 is still there with a short value, and only the emptied B0-1
    // is gone.
    EXPECT_EQ(f.Data().size(), before.size() - 1);
    // The two changes above free nearly two large values, and this write takes up one. It would
    // fail if the total counted bytes ever written instead of bytes now stored.
    EXPECT_EQ(ErrorOf(f.sandbox.UpdateUserData(f.ticket, {{"Again", std::string(value, 'v')}})), "");
}

TEST(SandboxInputLimitsTest, RepeatedWrongPasswordsLockTheAccountForAWhileOnTheSandboxClock) {
    Fixture f;
    // The test moves the sandbox's calendar instead of sleeping, so a wait of a minute takes no
    // real time.
    auto& calendar = f.world.engine().clock().system();
    const auto start = TestWorld::DefaultNow();
    // Counts from 1 to below the limit, so it makes one failure fewer than would lock the account.
    for (int i = 1; i < LoginLockout::kMaxFailedLogins; ++i)
        ASSERT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "wrong-" + std::to_string(i))),
                  "InvalidUsernameOrPassword");
    // Fewer failures than the limit, then the right password: in, and the count starts again.
    ASSERT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "secret1")), "");
    // Again one short of the limit. Without the reset by the good login, the account would be
    // locked early in this loop and the error name would change.
    for (int i = 1; i < LoginLockout::kMaxFailedLogins; ++i)
        ASSERT_EQ(ErrorOf(f.sandbox.LoginWithEmailAddress("ann@example.com", "wrong-" + std::to_string(i))),
                  "InvalidEmailOrPassword");
    // The last failure of the row, by the other route to the same account, starts the wait.
    ASSERT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "wrong-again")), "InvalidUsernameOrPassword");

    // Locked: the right password too, on both routes, with the time left.
    const auto locked = f.sandbox.LoginWithPlayFab("ann", "secret1");
    // The failure that starts the wait still answers as a wrong password. Only the next attempt
    // learns of the lock, even when its password is right.
    ASSERT_EQ(ErrorOf(locked), "AccountLocked");
    // The clock has not moved since the start, so the full wait is left. This also ties kLockout
    // to one minute: changing it means changing this text.
    EXPECT_THAT(locked.error().message, HasSubstr("60 seconds"));
    EXPECT_EQ(ErrorOf(f.sandbox.LoginWithEmailAddress("ann@example.com", "secret1")), "AccountLocked");
    // Other accounts and the other routes are not held up.
    EXPECT_EQ(ErrorOf(f.sandbox.RegisterPlayFabUser("knight", "secret2", "k@example.com")), "");
    // The lock belongs to one account: a second account signs in by the same route while ann is
    // still waiting.
    EXPECT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("knight", "secret2")), "");

    // One second before the end. The attempts made while locked did not push the end further away,
    // or more than a second would be left.
    calendar.SetUtcNow(start + LoginLockout::kLockout - std::chrono::seconds(1));
    const auto stillLocked = f.sandbox.LoginWithPlayFab("ann", "secret1");
    ASSERT_EQ(ErrorOf(stillLocked), "AccountLocked");
    EXPECT_THAT(stillLocked.error().message, HasSubstr("1 seconds"));

    // Exactly at the end the account is open again, so the last moment of the wait is not part of
    // it.
    calendar.SetUtcNow(start + LoginLockout::kLockout);
    EXPECT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "secret1")), "");
    // After the wait a single wrong password does not lock again.
    EXPECT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "wrong")), "InvalidUsernameOrPassword");
    // The failures from before the lock are forgotten. Had they been kept, the single wrong
    // password just before would have started a new wait.
    EXPECT_EQ(ErrorOf(f.sandbox.LoginWithPlayFab("ann", "secret1")), "");
}

} // namespace
} // namespace sandbox_test
