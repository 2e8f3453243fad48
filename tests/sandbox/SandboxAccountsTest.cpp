// Logins, registration, linking, recovery mail and sessions of the sandbox backend, called directly.
#include "SandboxTestSupport.h"

#include "sandbox/backend/AccountRules.h"

#include <functional>
#include <set>

namespace sandbox_test {
namespace {

using platform::backend::LoginInfoRequest;
using sandbox::ErrorName;

// The code the error table gives a name; -1 for a name it lacks.
int CodeOf(const std::string& name) {
    for (const sandbox::ErrorEntry& entry : sandbox::ErrorEntries())
        if (entry.text == name)
            return entry.code;
    return -1;
}

// One row of the login table. The two flags matter only for a success: newlyCreated false together
// with annsAccount false means the login must reach the existing account of device "phone-1".
struct LoginCase {
    const char* what;
    std::function<Reply<LoginResult>(SandboxBackend&)> login;
    std::string error; // "" for a success
    bool newlyCreated; // of a success
    bool annsAccount;  // the success lands on the seeded account
};

TEST(SandboxLoginTest, EachRouteSucceedsOrRefusesAsAService) {
    // Most routes appear in pairs that differ in one thing. With create an unknown id makes an
    // account, without it the answer is AccountNotFound. User names and e-mail addresses match in
    // any case, passwords only exactly. A wrong password and an unknown user have different error
    // names.
    const std::vector<LoginCase> cases = {
        {"new device, create", [](auto& s) { return s.LoginWithAndroidDeviceID("phone-2", true); }, "", true,
         false},
        {"new device, no create", [](auto& s) { return s.LoginWithAndroidDeviceID("phone-2", false); },
         "AccountNotFound", false, false},
        {"known device, no create", [](auto& s) { return s.LoginWithAndroidDeviceID("phone-1", false); }, "",
         false, false},
        {"empty device id", [](auto& s) { return s.LoginWithAndroidDeviceID("", true); }, "InvalidParams",
         false, false},
        {"new custom id, create", [](auto& s) { return s.LoginWithCustomID("bot-7", true); }, "", true,
         false},
        {"new custom id, no create", [](auto& s) { return s.LoginWithCustomID("bot-7", false); },
         "AccountNotFound", false, false},
        {"new games-service code, create",
         [](auto& s) { return s.LoginWithGoogleAccount("code-1", true, LoginInfoRequest{}); }, "", true,
         false},
        {"new games-service code, no create",
         [](auto& s) { return s.LoginWithGoogleAccount("code-1", false, LoginInfoRequest{}); },
         "AccountNotFound", false, false},
        {"empty games-service code",
         [](auto& s) { return s.LoginWithGoogleAccount("", true, LoginInfoRequest{}); }, "InvalidParams",
         false, false},
        {"user name and password", [](auto& s) { return s.LoginWithPlayFab("ann", "secret1"); }, "", false,
         true},
        {"user name in another case", [](auto& s) { return s.LoginWithPlayFab("ANN", "secret1"); }, "", false,
         true},
        {"wrong password", [](auto& s) { return s.LoginWithPlayFab("ann", "secret2"); },
         "InvalidUsernameOrPassword", false, false},
        {"password in another case", [](auto& s) { return s.LoginWithPlayFab("ann", "SECRET1"); },
         "InvalidUsernameOrPassword", false, false},
        {"unknown user", [](auto& s) { return s.LoginWithPlayFab("bob", "secret1"); }, "AccountNotFound",
         false, false},
        {"empty user name", [](auto& s) { return s.LoginWithPlayFab("", "secret1"); }, "InvalidParams", false,
         false},
        {"e-mail and password", [](auto& s) { return s.LoginWithEmailAddress("Ann@Example.com", "secret1"); },
         "", false, true},
        {"e-mail, wrong password",
         [](auto& s) { return s.LoginWithEmailAddress("ann@example.com", "nope12"); },
         "InvalidEmailOrPassword", false, false},
        {"unknown e-mail", [](auto& s) { return s.LoginWithEmailAddress("bob@example.com", "secret1"); },
         "AccountNotFound", false, false},
        {"malformed e-mail", [](auto& s) { return s.LoginWithEmailAddress("ann@", "secret1"); },
         "InvalidParams", false, false},
        {"Apple without a token", [](auto& s) { return s.LoginWithApple(""); }, "InvalidIdentityToken", false,
         false},
        {"Apple with a token", [](auto& s) { return s.LoginWithApple("apple-token"); }, "", true, false},
        {"Twitch", [](auto& s) { return s.LoginWithTwitch(true); }, "NotImplemented", false, false},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world per row keeps ids unknown: "phone-2" and "bot-7" are created by one row and
        // must be missing again for the next.
        TestWorld world(WithContent(AnnContent()));
        SandboxBackend& sandbox = world.sandbox();
        const std::string annId = sandbox.store().FindAccountByUsername("ann")->playFabId;
        // Creates the device account beforehand, so that the row for a known device has something
        // to find with create set to false.
        const std::string phoneOneId = sandbox.LoginWithAndroidDeviceID("phone-1", true).value().PlayFabId;

        const auto reply = c.login(sandbox);
        // ErrorOf gives an empty string for a success, so this one line decides both whether the
        // login succeeded and, if not, under which name it was refused.
        ASSERT_EQ(ErrorOf(reply), c.error);
        if (!reply.ok()) {
            // The code must be the one the table lists for this name. CodeOf answers -1 for a name
            // that is not listed, so a refusal outside the table is noticed here.
            EXPECT_EQ(reply.error().code, CodeOf(reply.error().name));
            EXPECT_FALSE(reply.error().message.empty());
            // A refusal by the service must not look like a lost connection.
            EXPECT_FALSE(reply.error().transport());
            continue;
        }
        const LoginResult& login = reply.value();
        EXPECT_EQ(login.NewlyCreated, c.newlyCreated);
        // Three outcomes are told apart: Ann's seeded account, the account of "phone-1" made
        // above, or a new account, which must at least not be Ann's.
        if (c.annsAccount)
            EXPECT_EQ(login.PlayFabId, annId);
        else if (!c.newlyCreated)
            EXPECT_EQ(login.PlayFabId, phoneOneId);
        else
            EXPECT_NE(login.PlayFabId, annId);
        EXPECT_EQ(login.entityKey.Type, "title_player_account");
        // The ticket must lead back to the same player, which shows that the login opened a
        // session and did not just return an id.
        EXPECT_EQ(sandbox.PlayerOfSession(login.SessionTicket), login.PlayFabId);
    }
}

TEST(SandboxLoginTest, TheErrorTableGivesEachNameOneCodeAndKeepsTheTransportCode) {
    std::set<int> codes;
    std::set<std::string_view> names;
    // insert reports false for a value already in the set, so a repeated code or name fails here
    // with the entry's text. CodeOf relies on this, since it stops at the first match.
    for (const sandbox::ErrorEntry& entry : sandbox::ErrorEntries()) {
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.text;
        EXPECT_TRUE(names.insert(entry.text).second) << entry.text;
    }
    // A connection error made from the table must be the same to a caller as the platform's own:
    // marked as transport and with the same name. A server error is an answer from the service and
    // must not carry that mark.
    const auto connection = sandbox::Refusal(ErrorName::ConnectionError, "lost");
    EXPECT_TRUE(connection.transport());
    EXPECT_EQ(connection.name, platform::backend::BackendError::Connection().name);
    EXPECT_FALSE(sandbox::Refusal(ErrorName::InternalServerError, "x").transport());
}

TEST(SandboxLoginTest, TheGamesServiceLoginCarriesTheAccountRecordWhenAsked) {
    TestWorld world(WithContent(AnnContent()));
    // The true in LoginInfoRequest asks for the account record. The same route without it is used
    // in the login table.
    const auto login = world.sandbox().LoginWithGoogleAccount("code-9", true, LoginInfoRequest{true});
    ASSERT_TRUE(login.ok());
    ASSERT_TRUE(login.value().AccountInfo.has_value());
    EXPECT_EQ(login.value().AccountInfo->PlayFabId, login.value().PlayFabId);
    EXPECT_TRUE(login.value().AccountInfo->googleLinked);
    // A games-service login alone gives the account no user name.
    EXPECT_EQ(login.value().AccountInfo->Username, "");
    EXPECT_EQ(login.value().AccountInfo->TitleInfo.Created, TestWorld::DefaultNow());
    // The code is stored as a Google identity of the player, which is how a later login with the
    // same code can find the account.
    EXPECT_EQ(world.sandbox().store().FindIdentity(sandbox::IdentityKind::Google, "code-9"),
              login.value().PlayFabId);
    // This route takes no info request and leaves the record out.
    EXPECT_FALSE(world.sandbox().LoginWithPlayFab("ann", "secret1").value().AccountInfo.has_value());
}

// One registration attempt. An empty error means it must succeed, and fields stays empty both for
// a success and for a refusal that concerns a taken name or address.
struct RegisterCase {
    const char* what;
    std::string username, password, email;
    std::string error;
    std::vector<std::string> fields; // the fields the refusal explains, in order
};

TEST(SandboxRegisterTest, RefusesBadInputWithReasonsPerFieldAndTakenNamesAndAddresses) {
    // The rows stand on both sides of each limit: a name of 2 characters is refused and 3
    // accepted, 21 refused and 20 accepted; a password of 5 is refused and 6 accepted, 101 refused
    // and 100 accepted. An address needs exactly one at sign and a dot in its domain. Taken names
    // and addresses are found in any case.
    const std::vector<RegisterCase> cases = {
        {"short user name", "ab", "secret1", "c@example.com", "InvalidParams", {"Username"}},
        {"long user name", std::string(21, 'a'), "secret1", "c@example.com", "InvalidParams", {"Username"}},
        {"space in user name", "carol x", "secret1", "c@example.com", "InvalidParams", {"Username"}},
        {"letter outside ASCII", "carolé", "secret1", "c@example.com", "InvalidParams", {"Username"}},
        {"short password", "carol", "12345", "c@example.com", "InvalidParams", {"Password"}},
        {"long password", "carol", std::string(101, 'p'), "c@example.com", "InvalidParams", {"Password"}},
        {"no domain dot", "carol", "secret1", "c@example", "InvalidParams", {"Email"}},
        {"two at signs", "carol", "secret1", "c@d@example.com", "InvalidParams", {"Email"}},
        {"all empty", "", "", "", "InvalidParams", {"Username", "Password", "Email"}},
        {"taken user name", "ann", "secret1", "c@example.com", "UsernameNotAvailable", {}},
        {"taken user name in another case", "Ann", "secret1", "c@example.com", "UsernameNotAvailable", {}},
        {"taken address", "carol", "secret1", "ANN@example.com", "EmailAddressNotAvailable", {}},
        {"shortest of everything", "abc", "123456", "a@b.co", "", {}},
        {"longest name, six characters in seven bytes",
         std::string(20, 'z'),
         "pässwd",
         "c@example.com",
         "",
         {}},
        {"underscore and hyphen", "carol_the-great", std::string(100, 'p'), "carol@mail.example.org", "", {}},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows register "carol" or use the same address, so each needs a world where only
        // Ann is taken.
        TestWorld world(WithContent(AnnContent()));
        const auto reply = world.sandbox().RegisterPlayFabUser(c.username, c.password, c.email);
        ASSERT_EQ(ErrorOf(reply), c.error);
        if (!reply.ok()) {
            std::vector<std::string> fields;
            // Collects the field names in the order the refusal lists them. With all three inputs
            // empty this must give Username, Password, Email, so one answer explains every bad
            // field and does not stop at the first.
            for (const auto& [field, reasons] : reply.error().details) {
                fields.push_back(field);
                EXPECT_FALSE(reasons.empty());
            }
            EXPECT_EQ(fields, c.fields);
            continue;
        }
        // Registered, signed in, and able to log in by name and by address with what it chose.
        EXPECT_EQ(reply.value().Username, c.username);
        EXPECT_EQ(world.sandbox().PlayerOfSession(reply.value().SessionTicket), reply.value().PlayFabId);
        // Logging in again through both routes shows that the name, address and password were
        // stored as given, including a password with a letter outside ASCII.
        EXPECT_EQ(world.sandbox().LoginWithPlayFab(c.username, c.password).value().PlayFabId,
                  reply.value().PlayFabId);
        EXPECT_EQ(world.sandbox().LoginWithEmailAddress(c.email, c.password).value().PlayFabId,
                  reply.value().PlayFabId);
    }
}

TEST(SandboxRegisterTest, KeepsOnlyAnArgon2HashOfThePassword) {
    TestWorld world(WithContent(AnnContent()));
    ASSERT_TRUE(world.sandbox().RegisterPlayFabUser("carol", "hunter22", "carol@example.com").ok());
    const auto account = world.sandbox().store().FindAccountByUsername("carol");
    ASSERT_TRUE(account.has_value());
    // rfind with position 0 looks only at the start of the text, so this asks whether the hash
    // begins with the Argon2id marker.
    EXPECT_EQ(account->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(account->passwordHash.find("hunter22"), std::string::npos);
    // The test world's minimum cost: the limits are written into the hash.
    EXPECT_NE(account->passwordHash.find("m=8,t=1"), std::string::npos) << account->passwordHash;
}

TEST(SandboxLinkTest, AddUsernamePasswordTurnsAGuestIntoANamedAccountOnce) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    // The device login makes an account without a name, which the calls below try to turn into a
    // named one.
    const auto guest = sandbox.LoginWithAndroidDeviceID("phone-1", true).value();

    // The refused attempts come first and must leave the guest unchanged: the successful call
    // afterwards uses the same name and address, and would fail if one of them had already taken
    // either.
    EXPECT_EQ(ErrorOf(sandbox.AddUsernamePassword("", "dave", "dave@example.com", "secret9")),
              "NotAuthenticated");
    EXPECT_EQ(ErrorOf(sandbox.AddUsernamePassword(guest.SessionTicket, "dave", "dave@example.com", "short")),
              "InvalidParams");
    // Ann's name is taken in capitals too, as it is when registering.
    EXPECT_EQ(ErrorOf(sandbox.AddUsernamePassword(guest.SessionTicket, "ANN", "dave@example.com", "secret9")),
              "UsernameNotAvailable");
    EXPECT_EQ(ErrorOf(sandbox.AddUsernamePassword(guest.SessionTicket, "dave", "ann@example.com", "secret9")),
              "EmailAddressNotAvailable");
    ASSERT_TRUE(sandbox.AddUsernamePassword(guest.SessionTicket, "dave", "dave@example.com", "secret9").ok());

    const auto info = sandbox.GetAccountInfo(guest.SessionTicket).value();
    EXPECT_EQ(info.Username, "dave");
    EXPECT_EQ(info.Email, "dave@example.com");
    // Both logins must reach the guest's own id: the name is added to the existing account, no
    // second account is made, and the device keeps working.
    EXPECT_EQ(sandbox.LoginWithPlayFab("dave", "secret9").value().PlayFabId, guest.PlayFabId);
    EXPECT_EQ(sandbox.LoginWithAndroidDeviceID("phone-1", false).value().PlayFabId, guest.PlayFabId);
    // The name and address are new here, so the refusal can only come from the account already
    // having a user name.
    EXPECT_EQ(
        ErrorOf(sandbox.AddUsernamePassword(guest.SessionTicket, "dave2", "dave2@example.com", "secret9")),
        "AccountAlreadyLinked");
}

TEST(SandboxLinkTest, AGamesServiceCodeLinksToOneAccountOnly) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    const auto first = sandbox.LoginWithAndroidDeviceID("phone-1", true).value();
    const auto second = sandbox.LoginWithAndroidDeviceID("phone-2", true).value();

    // From here "play-1" belongs to the first account; the refusals further down depend on this
    // link.
    ASSERT_TRUE(sandbox.LinkGoogleAccount(first.SessionTicket, "play-1").ok());
    EXPECT_TRUE(sandbox.GetAccountInfo(first.SessionTicket).value().googleLinked);
    EXPECT_FALSE(sandbox.GetAccountInfo(second.SessionTicket).value().googleLinked);
    // Create is false, so a success means the code found an existing account, the one it was
    // linked to.
    EXPECT_EQ(sandbox.LoginWithGoogleAccount("play-1", false, {}).value().PlayFabId, first.PlayFabId);
    // The account record names the device of the device login and the games account.
    const auto info = sandbox.GetAccountInfo(first.SessionTicket).value();
    EXPECT_EQ(info.AndroidDeviceId, "phone-1");
    EXPECT_EQ(info.GoogleName, "play-1");
    // For a code that starts with "games:" the account shows the rest, here "Ann G", as its games
    // name. "play-1" has no such start and is shown whole.
    const auto games = sandbox.LoginWithGoogleAccount("games:Ann G", true, {}).value();
    EXPECT_EQ(sandbox.GetAccountInfo(games.SessionTicket).value().GoogleName, "Ann G");
    EXPECT_EQ(sandbox.GetAccountInfo(games.SessionTicket).value().AndroidDeviceId, "");

    EXPECT_TRUE(sandbox.LinkGoogleAccount(first.SessionTicket, "play-1").ok()); // again, to the same account
    // A link is refused from both sides. The second account cannot take a code that the first one
    // holds, and the first one cannot add another code to the one it has.
    EXPECT_EQ(ErrorOf(sandbox.LinkGoogleAccount(second.SessionTicket, "play-1")),
              "LinkedAccountAlreadyClaimed");
    EXPECT_EQ(ErrorOf(sandbox.LinkGoogleAccount(first.SessionTicket, "play-2")), "AccountAlreadyLinked");
    EXPECT_EQ(ErrorOf(sandbox.LinkGoogleAccount(second.SessionTicket, "")), "InvalidParams");
    EXPECT_EQ(ErrorOf(sandbox.LinkGoogleAccount("forged-ticket", "play-3")), "NotAuthenticated");
}

TEST(SandboxLinkTest, RecoveryMailAnswersSuccessWhetherOrNotTheAddressIsKnown) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    // The known and the unknown address get the same answer, so a caller cannot tell from it
    // whether an account exists. Only a malformed address is refused.
    EXPECT_TRUE(sandbox.SendAccountRecoveryEmail("ann@example.com", "0123456789ABCDEF").ok());
    EXPECT_TRUE(sandbox.SendAccountRecoveryEmail("nobody@example.com", "0123456789ABCDEF").ok());
    EXPECT_EQ(ErrorOf(sandbox.SendAccountRecoveryEmail("not an address", "0123456789ABCDEF")),
              "InvalidParams");

    const auto& mails = sandbox.recoveryMails();
    // Two entries for three calls: the malformed address leaves no record, and the others are kept
    // in the order they were sent. The assertion guards the indexing below.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].email, "ann@example.com");
    EXPECT_EQ(mails[0].playFabId, sandbox.store().FindAccountByUsername("ann")->playFabId);
    EXPECT_EQ(mails[0].emailTemplateId, "0123456789ABCDEF");
    EXPECT_EQ(mails[1].email, "nobody@example.com");
    EXPECT_EQ(mails[1].playFabId, ""); // nothing would go out
}

TEST(SandboxSessionTest, EveryPlayerOperationRefusesAMissingOrForgedTicket) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    const std::string real = SignIn(sandbox);
    using Check = std::function<std::string(const std::string& ticket)>;
    // Each entry wraps one operation as a function from ticket to error name, so the same three
    // tickets can be tried on all of them. A new operation that needs a session belongs in this
    // list.
    const std::vector<std::pair<const char*, Check>> operations = {
        {"GetAccountInfo", [&](auto& t) { return ErrorOf(sandbox.GetAccountInfo(t)); }},
        {"GetUserData", [&](auto& t) { return ErrorOf(sandbox.GetUserData(t, {}, std::nullopt)); }},
        {"GetUserReadOnlyData", [&](auto& t) { return ErrorOf(sandbox.GetUserReadOnlyData(t, {})); }},
        {"UpdateUserData",
         [&](auto& t) {
             return ErrorOf(sandbox.UpdateUserData(t, {{"k", "v"}}));
         }},
        {"GetTitleData", [&](auto& t) { return ErrorOf(sandbox.GetTitleData(t, {})); }},
        {"GetPlayerStatistics", [&](auto& t) { return ErrorOf(sandbox.GetPlayerStatistics(t, {})); }},
        {"GetTime", [&](auto& t) { return ErrorOf(sandbox.GetTime(t)); }},
        {"ExecuteCloudScript", [&](auto& t) { return ErrorOf(sandbox.ExecuteCloudScript(t, {"Any"})); }},
        {"ExecuteFunction", [&](auto& t) { return ErrorOf(sandbox.ExecuteFunction(t, {"GrantAccess"})); }},
        {"LinkGoogleAccount", [&](auto& t) { return ErrorOf(sandbox.LinkGoogleAccount(t, "code")); }},
    };
    // A ticket of the right shape, one character off, is as unknown as any other.
    std::string forged = real;
    // Replaces the last character with a different one in either case: '0' becomes '1', and
    // anything else becomes '0'. The ticket keeps its length but no longer matches the real one.
    forged.back() = forged.back() == '0' ? '1' : '0';
    for (const auto& [name, check] : operations) {
        SCOPED_TRACE(name);
        EXPECT_EQ(check(""), "NotAuthenticated");
        EXPECT_EQ(check(forged), "NotAuthenticated");
        // The real ticket only has to get past the session check. Some operations may still refuse
        // for other reasons, such as a script name the title does not know, so success is not
        // asked for.
        EXPECT_NE(check(real), "NotAuthenticated");
    }
    EXPECT_EQ(
        sandbox.store().GetData(sandbox.PlayerOfSession(real).value(), sandbox::DataKind::User, {"k"}).size(),
        1u); // only the signed-in write went through
}

TEST(SandboxSessionTest, TicketsAreNewPerLoginWhileTheEntityKeyStaysAndTicketsLastADay) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    // Two logins to the same account by different routes. The ticket belongs to the login and
    // differs, while the entity key belongs to the player and stays; its id is also not the
    // PlayFabId.
    const auto first = sandbox.LoginWithPlayFab("ann", "secret1").value();
    const auto second = sandbox.LoginWithEmailAddress("ann@example.com", "secret1").value();
    EXPECT_NE(first.SessionTicket, second.SessionTicket);
    EXPECT_EQ(first.entityKey, second.entityKey);
    EXPECT_FALSE(first.entityKey.Id.empty());
    EXPECT_NE(first.entityKey.Id, first.PlayFabId);
    EXPECT_EQ(sandbox.PlayerOfSession(first.SessionTicket), first.PlayFabId); // an older login stays valid

    // Moving the world's system clock lets the test reach the end of a session without waiting.
    auto& system = world.engine().clock().system();
    // One minute before a full day the ticket still works, and at exactly 24 hours it is refused.
    // The use at 23:59 did not extend it, so the day is counted from the login.
    system.SetUtcNow(TestWorld::DefaultNow() + std::chrono::hours(23) + std::chrono::minutes(59));
    EXPECT_TRUE(sandbox.GetTime(first.SessionTicket).ok());
    system.SetUtcNow(TestWorld::DefaultNow() + std::chrono::hours(24));
    EXPECT_EQ(ErrorOf(sandbox.GetTime(first.SessionTicket)), "NotAuthenticated");
    // A new login at the later time works again: it was the old ticket that ran out, not the
    // account.
    EXPECT_TRUE(sandbox.GetTime(SignIn(sandbox)).ok());
}

} // namespace
} // namespace sandbox_test
