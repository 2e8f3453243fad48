// The remote portrait loader: pictures and GIFs fetched by an address another player chose, the
// refusals that keep such an address harmless, failed answers, the time limit on the engine clock, and
// targets that go away or are asked for again before the answer.
#include "core/RemoteImageLoader.h"

#include "app/frontend/ScreenReader.h"
#include "engine/AnimatedImage.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "platform/http/HttpClient.h"
#include "support/LocalHttpServer.h"
#include "support/Stepping.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::AnimatedImage;
using engine::Image;
using engine::LogType;
using engine::Object;
using game::RemoteImageLoader;
using testing_support::LocalHttpServer;
using testing_support::TestWorld;

// The lengths are spelled out because some signatures hold zero bytes, and a view made from a bare
// literal would end at the first of them.
constexpr std::string_view kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
constexpr std::string_view kJpeg("\xff\xd8\xff\xe0\0\x10JFIF", 10);
constexpr std::string_view kGif("GIF89a\x01\0\x01\0", 10);
constexpr std::string_view kWebp("RIFF\x24\0\0\0WEBPVP8 ", 16);

// A body of exactly size bytes that starts with signature.
std::string Body(std::string_view signature, std::size_t size = 64) {
    std::string body(signature);
    // Pads with 'x' up to size. A size below the signature's length would cut the signature
    // instead, so callers have to ask for at least that much.
    body.resize(size, 'x');
    return body;
}

// Sets up a world with its HTTP client, a local server with one route for each kind of answer, and
// two targets under one plate: a still image for Load and an animated one for Play. The targets
// start with known values, which lets ExpectUntouched tell whether a load changed anything.
class RemoteImageLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        server.Route("/p.png", {.body = Body(kPng)});
        server.Route("/p.jpg", {.body = Body(kJpeg)});
        server.Route("/p.gif", {.body = Body(kGif)});
        server.Route("/p.webp", {.body = Body(kWebp)});
        server.Route("/other.png", {.body = Body(kPng)});
        // This route and the next sit on either side of the size limit: a body of exactly
        // kMaxBytes is shown, and one byte more is refused.
        server.Route("/exact.png", {.body = Body(kPng, RemoteImageLoader::kMaxBytes)});
        server.Route("/large.png", {.body = Body(kPng, RemoteImageLoader::kMaxBytes + 1)});
        server.Route("/page.html", {.body = "<html><body>hello</body></html>"});
        // The first eight bytes equal those of kWebp and the two part only at WAVE against WEBP,
        // so a check of the RIFF prefix alone would take this sound for a picture.
        server.Route("/sound.wav", {.body = Body(std::string_view("RIFF\x24\0\0\0WAVEfmt ", 16))});
        server.Route("/empty", {.body = ""});
        // Gets no answer, so a request for it stays pending until it is cancelled or times out.
        server.Route("/held.png", {.hold = true});
        ASSERT_TRUE(server.Start());
        icon.sprite = "Tamberlow_Icon";
        gif.texture = "EmptyBG";
    }

    // Until the HTTP client has nothing pending, without running the loader's time limit out.
    bool AwaitAnswers() {
        return testing_support::AwaitPeer(
            world.engine(), [&] { return world.http().pendingCount() == 0; }, 0);
    }

    // Depends on the loader's wording: an error without this phrase is not counted, and the tests
    // that expect no failures would then pass without noticing it.
    std::vector<engine::LogEntry> Failures() { return world.log().Of(LogType::Error, "is not shown"); }

    // The targets still show what they showed before any load.
    void ExpectUntouched() const {
        EXPECT_EQ(icon.sprite, "Tamberlow_Icon");
        EXPECT_FALSE(gif.playing);
        EXPECT_EQ(gif.address, "");
        EXPECT_EQ(gif.texture, "EmptyBG");
    }

    TestWorld world;
    LocalHttpServer server;
    // Must stay above icon and gif, since members are initialised in the order of declaration and
    // both are made from plate. They are references and own nothing, so they must not be used once
    // a test has destroyed plate and run a frame.
    Object& plate = Object::Create("Plate");
    Image& icon = plate.AddChild("PlayerIcon").AddComponent<Image>();
    AnimatedImage& gif = plate.AddChild("PlayerIconGif").AddComponent<AnimatedImage>();
};

TEST_F(RemoteImageLoaderTest, ShowsEveryKindOfPictureAndPlaysAGif) {
    // The GIF is loaded here as a still picture; further down the same file goes through Play and
    // is animated.
    for (const char* path : {"/p.png", "/p.jpg", "/p.gif", "/p.webp", "/exact.png"}) {
        SCOPED_TRACE(path);
        // Put back on each round, or the check before the answer would see the address left by the
        // round before.
        icon.sprite = "Tamberlow_Icon";
        RemoteImageLoader::Load(&icon, server.Url(path));
        EXPECT_EQ(icon.sprite, "Tamberlow_Icon") << "shown before the answer";
        ASSERT_TRUE(AwaitAnswers());
        // A loaded picture is known by its address, which is how the tests tell which of several
        // answers landed.
        EXPECT_EQ(icon.sprite, server.Url(path));
    }

    RemoteImageLoader::Play(&gif, server.Url("/p.gif"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_TRUE(gif.playing);
    EXPECT_EQ(gif.address, server.Url("/p.gif"));
    EXPECT_NE(
        frontend::ReadScreen(world.engine()).text.find("PlayerIconGif: playing " + server.Url("/p.gif")),
        std::string::npos);
    // Once stopped, the image is gone from the screen text altogether, not merely listed as idle.
    gif.Stop();
    EXPECT_EQ(frontend::ReadScreen(world.engine()).text.find("PlayerIconGif"), std::string::npos);
    EXPECT_TRUE(Failures().empty());

    // A plain GET: no body, no headers of anyone else's.
    for (const auto& received : server.received()) {
        EXPECT_EQ(received.method, "GET");
        EXPECT_EQ(received.body, "");
        EXPECT_EQ(received.headers.find("Content-Length"), std::string::npos);
    }
}

TEST_F(RemoteImageLoaderTest, RefusesAddressesItMayNotFetchWithoutSendingThem) {
    // The refused addresses with a host point at the running server where they can, so a request
    // sent by mistake would turn up in server.received().
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    const struct {
        std::string address;
        std::string reason;
    } cases[] = {
        {"ftp://" + host + "/p.png", "scheme \"ftp\" is not allowed"},
        {"file:///etc/passwd", "scheme \"file\" is not allowed"},
        {"javascript:alert(1)", "scheme \"javascript\" is not allowed"},
        {"data:image/gif;base64,R0lGODlh", "scheme \"data\" is not allowed"},
        {"/p.png", "has no scheme"},
        {"p.gif", "has no scheme"},
        {"//" + host + "/p.png", "has no scheme"},
        {"", "has no scheme"},
        {"http:///p.png", "has no host"},
        {"http://" + host + "/p .png", "a space or a control character"},
        {"http://" + host + "/p.png\r\nX-Evil: 1", "a space or a control character"},
    };
    // Each address goes to both entry points, hence two failures per round. The log is cleared
    // first so that the count covers this round alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        world.log().Clear();
        RemoteImageLoader::Load(&icon, c.address);
        RemoteImageLoader::Play(&gif, c.address);
        // The frames come before the checks so that a change made on a later frame is caught as
        // well.
        world.engine().RunFrames(2);
        ExpectUntouched();
        const auto failures = Failures();
        ASSERT_EQ(failures.size(), 2u);
        for (const auto& failure : failures) {
            EXPECT_NE(failure.message.find(c.reason), std::string::npos) << failure.message;
            EXPECT_EQ(failure.tag, engine::Log::kFailureTag);
            // A peer's line breaks never reach the log as such.
            EXPECT_EQ(failure.message.find_first_of("\r\n"), std::string::npos) << failure.message;
        }
    }
    EXPECT_EQ(world.http().pendingCount(), 0u);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(RemoteImageLoaderTest, KeepsTheDefaultPictureWhenTheAnswerIsNoFittingPicture) {
    // The verdict depends on the entry point as well as on the bytes: /page.html is "not a
    // picture" for Load and "not a GIF" for Play, and a PNG that Load accepts is refused by Play.
    const struct {
        const char* path;
        bool animated;
        std::string reason;
    } cases[] = {
        {"/missing.png", false, "status 404"},
        {"/missing.gif", true, "status 404"},
        {"/large.png", false, "larger than " + std::to_string(RemoteImageLoader::kMaxBytes) + " bytes"},
        {"/page.html", false, "not a picture"},
        {"/sound.wav", false, "not a picture"},
        {"/empty", false, "not a picture"},
        {"/page.html", true, "not a GIF"},
        {"/p.png", true, "not a GIF"},
        {"/p.webp", true, "not a GIF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        world.log().Clear();
        const std::string address = server.Url(c.path);
        if (c.animated)
            RemoteImageLoader::Play(&gif, address);
        else
            RemoteImageLoader::Load(&icon, address);
        ASSERT_TRUE(AwaitAnswers());
        ExpectUntouched();
        const auto failures = Failures();
        ASSERT_EQ(failures.size(), 1u);
        // The whole address is expected between quotes because these are short; the cutting of
        // long ones has its own test.
        EXPECT_NE(failures[0].message.find("\"" + address + "\""), std::string::npos) << failures[0].message;
        EXPECT_NE(failures[0].message.find(c.reason), std::string::npos) << failures[0].message;
    }
}

TEST_F(RemoteImageLoaderTest, GivesUpOnASilentServerAtTheTimeLimitOfTheEngineClock) {
    const std::string address = server.Url("/held.png");
    RemoteImageLoader::Load(&icon, address);
    RemoteImageLoader::Play(&gif, address);
    // Stops a tenth of a second short of the limit, and the next run of 0.2 seconds crosses it.
    // Both requests must be pending before and gone after, which ties the limit to engine time and
    // not to the time the test really takes.
    world.engine().RunFor(RemoteImageLoader::kTimeoutSeconds - 0.1);
    EXPECT_EQ(world.http().pendingCount(), 2u);
    EXPECT_TRUE(Failures().empty());

    world.engine().RunFor(0.2);
    EXPECT_EQ(world.http().pendingCount(), 0u);
    ExpectUntouched();
    const auto failures = Failures();
    ASSERT_EQ(failures.size(), 2u);
    for (const auto& failure : failures)
        EXPECT_NE(failure.message.find("timed out"), std::string::npos) << failure.message;
}

TEST_F(RemoteImageLoaderTest, LeavesATargetDestroyedBeforeTheAnswerAlone) {
    RemoteImageLoader::Load(&icon, server.Url("/p.png"));
    RemoteImageLoader::Play(&gif, server.Url("/p.gif"));
    // The frame that follows lets the destruction take effect before new objects are made, so one
    // of them may get the old address in memory. A loader that knew its target by a bare pointer
    // would then write into the newcomer.
    engine::Destroy(plate);
    world.engine().RunFrames(1);
    // What takes the freed place must not receive the answers either.
    Object& next = Object::Create("NextPlate");
    Image& nextIcon = next.AddComponent<Image>();
    AnimatedImage& nextGif = next.AddComponent<AnimatedImage>();
    nextIcon.sprite = "DefaultFrame";

    ASSERT_TRUE(AwaitAnswers());
    world.engine().RunFrames(2);
    EXPECT_EQ(nextIcon.sprite, "DefaultFrame");
    EXPECT_FALSE(nextGif.playing);
    // A target that has gone is no failure: the answer is dropped without an error line.
    EXPECT_TRUE(Failures().empty());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(RemoteImageLoaderTest, ALaterLoadIntoTheSameTargetSupersedesTheEarlierOne) {
    RemoteImageLoader::Load(&icon, server.Url("/held.png"));
    RemoteImageLoader::Play(&gif, server.Url("/held.png"));
    // Load and Play each replace the request of their own target; neither disturbs the other's.
    RemoteImageLoader::Load(&icon, server.Url("/p.png"));
    RemoteImageLoader::Play(&gif, server.Url("/p.gif"));
    // The held requests were cancelled, so nothing is left pending once the new ones are answered.
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(icon.sprite, server.Url("/p.png"));
    EXPECT_EQ(gif.address, server.Url("/p.gif"));

    // Runs past the time limit, where a held request that was still alive would time out and log a
    // failure.
    world.engine().RunFor(RemoteImageLoader::kTimeoutSeconds + 1);
    EXPECT_EQ(icon.sprite, server.Url("/p.png"));
    EXPECT_EQ(gif.address, server.Url("/p.gif"));
    EXPECT_TRUE(Failures().empty());

    // A refused address supersedes too: the earlier picture must not land after it.
    RemoteImageLoader::Load(&icon, server.Url("/other.png"));
    RemoteImageLoader::Load(&icon, "ftp://example/other.png");
    ASSERT_TRUE(AwaitAnswers());
    world.engine().RunFrames(2);
    // Still the picture from the first half: the refused address shows nothing itself, and the
    // load it replaced must not arrive either.
    EXPECT_EQ(icon.sprite, server.Url("/p.png"));
}

TEST_F(RemoteImageLoaderTest, FadesAStillPictureInToTheImagesOwnOpacity) {
    // An opacity other than 1 tells a fade to the image's own value from a fade to full opacity.
    icon.color.a = 0.8f;
    RemoteImageLoader::Load(&icon, server.Url("/p.png"), true);
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(icon.sprite, server.Url("/p.png"));
    // The new picture is already in place while the opacity is 0: the sprite changes first and
    // then fades in.
    EXPECT_FLOAT_EQ(icon.color.a, 0);
    world.engine().RunFor(RemoteImageLoader::kFadeSeconds / 2);
    EXPECT_GT(icon.color.a, 0);
    EXPECT_LT(icon.color.a, 0.8f);
    // A picture arriving mid-fade without one shows at once at full opacity.
    RemoteImageLoader::Load(&icon, server.Url("/other.png"));
    ASSERT_TRUE(AwaitAnswers());
    EXPECT_EQ(icon.sprite, server.Url("/other.png"));
    // Back at 0.8 and not at the value the fade had reached, so the loader has to keep the
    // original opacity for as long as a fade runs.
    EXPECT_FLOAT_EQ(icon.color.a, 0.8f);
    // Another whole fade length shows that the interrupted fade no longer drives the opacity.
    world.engine().RunFor(RemoteImageLoader::kFadeSeconds);
    EXPECT_FLOAT_EQ(icon.color.a, 0.8f);
}

TEST_F(RemoteImageLoaderTest, CutsALongAddressInTheLog) {
    // No route matches this path, so the failed answer is what brings the address into the log.
    const std::string address = server.Url("/") + std::string(5000, 'a') + ".png";
    RemoteImageLoader::Load(&icon, address);
    ASSERT_TRUE(AwaitAnswers());
    ExpectUntouched();
    const auto failures = Failures();
    ASSERT_EQ(failures.size(), 1u);
    const std::string& message = failures[0].message;
    // Together with the next check this fixes the cut exactly: the first kMaxLoggedAddress
    // characters appear, and one more does not.
    EXPECT_NE(message.find(address.substr(0, RemoteImageLoader::kMaxLoggedAddress)), std::string::npos);
    EXPECT_EQ(message.find(address.substr(0, RemoteImageLoader::kMaxLoggedAddress + 1)), std::string::npos);
    // The full length is logged, so a reader can see that the address was cut and by how much.
    EXPECT_NE(message.find(std::to_string(address.size()) + " bytes"), std::string::npos) << message;
    EXPECT_LT(message.size(), 400u);
    // Control characters become \x and two hex digits: a newline, value 10, turns into \x0a, and
    // 0x7f into \x7f.
    EXPECT_EQ(RemoteImageLoader::ForLog("http://h/a\nb\x7f"), "http://h/a\\x0ab\\x7f");
}

// A client whose answers the test hands out in any order, and whose Cancel finds the answer already on
// its way (it reports the request as no longer pending), as happens when both answers come in one poll.
class ScriptedHttp : public platform::http::HttpClient {
public:
    // One recorded request with its callback, kept so that the test chooses when to answer and can
    // check the options afterwards.
    struct Sent {
        platform::http::HttpRequest request;
        platform::http::HttpOptions options;
        std::function<void(const platform::http::HttpResponse&)> onAnswer;
    };
    // Covers a test that ends early at a failed ASSERT, which would otherwise leave the current
    // client pointing at a dead object. A different client installed in the meantime is left in
    // place.
    ~ScriptedHttp() override {
        if (platform::http::CurrentHttp() == this)
            platform::http::SetCurrentHttp(nullptr);
    }
    platform::http::RequestId
    Send(platform::http::HttpRequest request, platform::http::HttpOptions options,
         std::function<void(const platform::http::HttpResponse&)> onAnswer) override {
        // Only records. The returned id is the new size, so ids start at 1 and lie one above the
        // index that Answer takes: the first request has id 1 and index 0.
        sent.push_back({std::move(request), std::move(options), std::move(onAnswer)});
        return sent.size();
    }
    // Since cancelling achieves nothing here, the loader itself has to recognise an overtaken
    // answer when it arrives.
    bool Cancel(platform::http::RequestId) override { return false; }
    void Answer(std::size_t index, std::string body) {
        // Runs the callback inside this call, so its effect can be checked on the next line
        // without a frame. An index that was never sent throws from at().
        sent.at(index).onAnswer({.status = 200, .body = std::move(body)});
    }
    std::vector<Sent> sent;
};

TEST_F(RemoteImageLoaderTest, AnAnswerOvertakenByALaterRequestNeverLands) {
    ScriptedHttp scripted;
    platform::http::SetCurrentHttp(&scripted);
    RemoteImageLoader::Load(&icon, "https://a.example/first.png");
    RemoteImageLoader::Load(&icon, "https://a.example/second.png");
    RemoteImageLoader::Play(&gif, "https://a.example/first.gif");
    RemoteImageLoader::Play(&gif, "https://a.example/second.gif");
    // Indices 0 and 1 are the two image requests and 2 and 3 the two GIF requests, in the order of
    // the calls above.
    ASSERT_EQ(scripted.sent.size(), 4u);

    // Later answer first, then the overtaken one.
    scripted.Answer(1, Body(kPng));
    scripted.Answer(0, Body(kPng));
    EXPECT_EQ(icon.sprite, "https://a.example/second.png");
    // Overtaken answer first: it is ignored and the latest lands when it comes.
    scripted.Answer(2, Body(kGif));
    EXPECT_FALSE(gif.playing);
    scripted.Answer(3, Body(kGif));
    EXPECT_EQ(gif.address, "https://a.example/second.gif");

    // The limits on time, size and schemes have to be handed to the client with each request,
    // overtaken ones included.
    for (const auto& sent : scripted.sent) {
        EXPECT_EQ(sent.request.method, "GET");
        EXPECT_TRUE(sent.request.headers.empty());
        EXPECT_TRUE(sent.request.body.empty());
        EXPECT_EQ(sent.options.timeoutSeconds, RemoteImageLoader::kTimeoutSeconds);
        EXPECT_EQ(sent.options.maxResponseBytes, RemoteImageLoader::kMaxBytes);
        EXPECT_EQ(sent.options.allowedSchemes, (std::vector<std::string>{"http", "https"}));
    }
    // The world's client goes back in before scripted leaves scope, whose destructor then finds
    // another client current and changes nothing.
    platform::http::SetCurrentHttp(&world.http());
}

TEST_F(RemoteImageLoaderTest, WithoutAnHttpClientNothingChanges) {
    platform::http::SetCurrentHttp(nullptr);
    RemoteImageLoader::Load(&icon, "https://a.example/p.png");
    RemoteImageLoader::Play(&gif, "https://a.example/p.gif");
    world.engine().RunFrames(2);
    ExpectUntouched();
    const auto failures = Failures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].message.find("no HTTP client"), std::string::npos) << failures[0].message;
    // Restores the client, so that the world is torn down in the state it was set up in.
    platform::http::SetCurrentHttp(&world.http());
}

} // namespace
