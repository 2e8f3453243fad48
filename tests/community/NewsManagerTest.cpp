// The town's news over a signed-in guest and the sandbox's news (three status messages, one of a type
// no sprite is named after, then a plain text): the panel that opens by itself once a run, its rows and
// their details, the "ShowAgainNews" toggle, bodies that do not read, a failed request, and the event's
// banner with its remote picture and page.
#include "community/NewsManager.h"
#include "backend/LoginManager.h"
#include "community/StatusItemHandler.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/Toggle.h"
#include "platform/backend/BackendTypes.h"
#include "support/LocalHttpServer.h"
#include "support/Stepping.h"
#include "world/TownWorld.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace community_test {
namespace {

using game::NewsManager;
using game::StatusItemHandler;
using platform::backend::TitleNewsItem;
using ::testing::ElementsAre;

// An open status that reads, with a date far ahead of the run. The fixture's constructor puts it
// in place for each test, and the banner test writes its own over it, case by case.
constexpr const char* kEclipse =
    R"({"isActive":true,"date":"31/12/2099 18:00:00.000000","status":"Open","message":"","isInfoPanel":true,)"
    R"("redirectUrl":"https://orrindale.example/events/eclipse","imageUrl":""})";

// The title data is reached through a static function, not through the fixture, so what one test
// stores there is not tied to that test's lifetime. Setting the status in the constructor gives
// each test the same start, before its body opens a town.
struct NewsManagerTest : ::testing::Test, world_test::TownWorld {
    NewsManagerTest() { SetEventStatus(kEclipse); }

    static void SetEventStatus(const std::string& status) {
        game::LoginManager::titleData()["EventStatus"] = status;
    }
    // Opens the town and waits for the news reply.
    NewsManager& Town() {
        // The town's opening sends the news request, so whatever a test wants to influence (the
        // status, the preference, a failing request) must be set before this call.
        OpenTown();
        engine.RunFrames(3);
        engine::Object* holder = engine.scenes().FindObject(NewsManager::kObjectName);
        // A throw rather than an ASSERT, because gtest's fatal assertions need a function
        // returning void and this one returns a reference. That reference belongs to the town just
        // opened: after a scene change, call Town() again.
        if (!holder || !holder->GetComponent<NewsManager>())
            throw std::runtime_error("no news in the town");
        return *holder->GetComponent<NewsManager>();
    }
    // A handle to nothing counts as hidden, and so does an object that is itself active under an
    // inactive parent.
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object.Get()->activeInHierarchy();
    }
    // "title | hint | icon" of each row, the icon "-" when the row has none.
    static std::vector<std::string> Rows(const NewsManager& news) {
        std::vector<std::string> rows;
        for (const auto& handle : news.itemsHistory) {
            const StatusItemHandler* row = handle.Get();
            // Rows already replaced may still be on their way out, so they are left out here;
            // childCount makes no such distinction.
            if (!row || row->gameObject().IsDestroying())
                continue;
            const engine::Image& icon = *row->icon.Get();
            // activeSelf looks at the icon's own flag alone, so the rows read the same whether the
            // panel is open or shut.
            rows.push_back(row->title.Get()->text + " | " + row->hint.Get()->text + " | " +
                           (icon.gameObject().activeSelf() ? icon.sprite : "-"));
        }
        return rows;
    }
    static TitleNewsItem Item(std::string title, std::string body) {
        TitleNewsItem item;
        item.Title = std::move(title);
        item.Body = std::move(body);
        return item;
    }
};

TEST_F(NewsManagerTest, TheFirstTownOfARunOpensTheNewsWithARowPerStatusMessageAndTheLastItemShown) {
    NewsManager& news = Town();
    EXPECT_TRUE(Shown(news.newsPanel));
    // The last item fills the panel's title and text even though it is no status message: four
    // items give three rows, and the fourth is what the panel shows.
    EXPECT_EQ(news.NewsTitle.Get()->text, "Welcome to Orrindale");
    EXPECT_THAT(news.newsText.Get()->text, ::testing::StartsWith("The town gates are open."));
    EXPECT_THAT(Rows(news),
                ElementsAre("The eclipse is rising | Eclipse stages are open until the year's end | Event",
                            "The mines are open | Dig for gold and runes from level 4 | Update",
                            "Tell us about the town | Five questions, two minutes | -"));
    EXPECT_TRUE(Shown(news.statusIcon));
    EXPECT_TRUE(Shown(news.statusButton));
    EXPECT_FALSE(news.dontShowAgainToggle.Get()->isOn());
    // Despite its name, the flag is true while the run's automatic opening is still to come, and
    // the opening turns it false. That is what keeps the panel shut on the second visit below.
    EXPECT_FALSE(*NewsManager::dontShowAgain);
    // The plain-text item is told of, not taken for a status message.
    EXPECT_TRUE(world.log().Contains("\"Welcome to Orrindale\" holds no status message"));

    // A row opens its details, through the text front end as a player taps it.
    EXPECT_FALSE(Shown(news.detailsPanel));
    EXPECT_EQ(ItemLine("The mines are open"), "The mines are open");
    // Index 1 is the second row, as rows keep the order of the news. The details must carry this
    // row's own texts, not those of the last item shown in the main panel.
    news.itemsHistory[1].Get()->button.Get()->Click();
    EXPECT_TRUE(Shown(news.detailsPanel));
    EXPECT_EQ(news.messageTitle.Get()->text, "The mines are open");
    EXPECT_EQ(news.messageHint.Get()->text, "Dig for gold and runes from level 4");
    EXPECT_THAT(news.messageBody.Get()->text, ::testing::StartsWith("Take a pick-axe into the mines"));

    // The next town visit of the run reads the news again and leaves the panel shut; the news button
    // opens it.
    engine.scenes().LoadScene("Map");
    engine.RunFrames(3);
    NewsManager& again = Town();
    EXPECT_FALSE(Shown(again.newsPanel));
    EXPECT_EQ(Rows(again).size(), 3u);
    again.statusButton.Get()->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(Shown(again.newsPanel));
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(NewsManagerTest, ThePreferenceDecidesWhetherThePanelOpensAndHowTheToggleShows) {
    struct Case {
        std::optional<int> showAgain;
        bool opens;
        bool ticked;
    };
    // An absent preference behaves like 1: the panel opens and the toggle is off. Only 0 keeps it
    // shut, with the toggle on.
    for (const Case& c : {Case{std::nullopt, true, false}, Case{1, true, false}, Case{0, false, true}}) {
        SCOPED_TRACE(c.showAgain ? std::to_string(*c.showAgain) : "absent");
        auto& prefs = engine.prefs();
        if (c.showAgain)
            prefs.SetInt(NewsManager::kShowAgainNews, *c.showAgain);
        else
            prefs.DeleteKey(NewsManager::kShowAgainNews);
        *NewsManager::dontShowAgain = true;
        // The flag was just set back to true because a case that opens the panel uses it up.
        // Without that, the second case would find the panel shut whatever its preference, and the
        // third would not show that the 0 alone held it back.
        NewsManager& news = Town();
        EXPECT_EQ(Shown(news.newsPanel), c.opens);
        EXPECT_EQ(news.dontShowAgainToggle.Get()->isOn(), c.ticked);
        // Setting the toggle shown does not write the preference.
        EXPECT_EQ(prefs.HasKey(NewsManager::kShowAgainNews), c.showAgain.has_value());
        engine.scenes().LoadScene("Map");
        engine.RunFrames(2);
    }

    // The player's tick writes 0, and taking it away 1.
    NewsManager& news = Town();
    // The last case left the preference at 0 and the toggle on, so each of the three calls below
    // is a real change. The default of -1 tells a missing key from a written 0 or 1.
    engine::Toggle& toggle = *news.dontShowAgainToggle.Get();
    toggle.SetIsOn(false);
    EXPECT_EQ(engine.prefs().GetInt(NewsManager::kShowAgainNews, -1), 1);
    toggle.SetIsOn(true);
    EXPECT_EQ(engine.prefs().GetInt(NewsManager::kShowAgainNews, -1), 0);
    toggle.SetIsOn(false);
    EXPECT_EQ(engine.prefs().GetInt(NewsManager::kShowAgainNews, -1), 1);
}

TEST_F(NewsManagerTest, OnlyBodiesThatReadAsStatusMessagesGiveRowsAndAReplyReplacesTheRows) {
    NewsManager& news = Town();
    ASSERT_EQ(Rows(news).size(), 3u);
    // The town's own plain-text item has already logged one warning, which would make the count
    // below five instead of four.
    world.log().Clear();
    news.OnNewsSuccess({
        Item("Lenient", R"({"messageHint":"only a hint","extra":1})"),
        Item("Wrong type", R"({"messageType":5})"),
        Item("An array", R"([{"messageType":"Update"}])"),
        Item("A JSON text", R"("Update")"),
        Item("Cut off", R"({"messageType":"Upd)"),
        Item("Case", R"({"messageType":"update","messageHint":"lower case"})"),
        Item("Last", R"({"messageType":"Maintenance","messageHint":"tonight"})"),
    });
    // A frame runs first so that the replaced rows are gone before childCount counts the list.
    engine.RunFrames(1);
    // Three of the seven read. A missing type and an unknown field are accepted, and "update"
    // gives a row without an icon because the sprite's name is matched by case. The number as
    // type, the array, the bare string and the cut-off text give a warning each.
    EXPECT_THAT(Rows(news), ElementsAre("Lenient | only a hint | -", "Case | lower case | -",
                                        "Last | tonight | Maintenance"));
    EXPECT_EQ(news.NewsTitle.Get()->text, "Last");
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "holds no status message").size(), 4u);
    const engine::Object& list = *news.listParent.Get();
    EXPECT_EQ(list.childCount(), 3u) << "the earlier rows are gone";

    // No news: no rows, the news button and its notice hidden, the texts as the last reply left them.
    news.OnNewsSuccess({});
    engine.RunFrames(1);
    EXPECT_THAT(Rows(news), ::testing::IsEmpty());
    EXPECT_EQ(list.childCount(), 0u);
    EXPECT_FALSE(Shown(news.statusIcon));
    EXPECT_FALSE(Shown(news.statusButton));
    EXPECT_EQ(news.NewsTitle.Get()->text, "Last");
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(NewsManagerTest, AFailedRequestChangesNothingAndLeavesTheFirstOpeningForLater) {
    // Only the next request fails, so the second visit at the end gets its news.
    world.backend().FailNext("GetTitleNews");
    NewsManager& news = Town();
    EXPECT_FALSE(Shown(news.newsPanel));
    EXPECT_TRUE(news.itemsHistory.empty());
    EXPECT_FALSE(Shown(news.statusButton));
    EXPECT_EQ(news.NewsTitle.Get()->text, "News");
    // The flag is untouched by the failure, so the run's one automatic opening is kept for the
    // next visit.
    EXPECT_TRUE(*NewsManager::dontShowAgain);

    engine.scenes().LoadScene("Map");
    engine.RunFrames(2);
    EXPECT_TRUE(Shown(Town().newsPanel));
}

TEST_F(NewsManagerTest, TheEventBannerShowsUnlessEndedWithItsPictureAndOpensItsPage) {
    testing_support::LocalHttpServer pictures;
    // The length is passed because the text holds zero bytes: built from the literal alone, the
    // string would stop after 8 of its 16 bytes.
    pictures.Route("/eclipse.png", {.body = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)});
    ASSERT_TRUE(pictures.Start());
    const std::string image = pictures.Url("/eclipse.png");
    const std::string page = "https://orrindale.example/events/eclipse";
    struct Case {
        std::string status;
        bool shown;
        std::string picture; // what eventImage shows once the answer is in
        std::vector<std::string> opened;
    };
    const auto status = [&](const std::string& line, const std::string& url) {
        return R"({"isActive":true,"date":"31/12/2099 18:00:00.000000","status":")" + line +
               R"(","redirectUrl":")" + page + R"(","imageUrl":")" + url + R"("})";
    };
    for (const Case& c :
         {Case{status("Open", image), true, image, {page}}, Case{status("Ended", image), false, image, {}},
          Case{status("Open", ""), true, "", {}}, Case{"{not a status", false, "", {}},
          Case{"", false, "", {}}}) {
        SCOPED_TRACE(c.status);
        SetEventStatus(c.status);
        world.log().Clear();
        NewsManager& news = Town();
        EXPECT_EQ(Shown(news.eventButton), c.shown);
        // The picture comes from a real local server, so the test waits until no request is
        // pending instead of counting frames; the sprite could otherwise be checked before the
        // answer is in.
        ASSERT_TRUE(testing_support::AwaitPeer(
            engine, [&] { return world.http().pendingCount() == 0; }, 0));
        engine::Image& picture = *news.eventImage.Get();
        EXPECT_EQ(picture.sprite, c.picture);
        EXPECT_FLOAT_EQ(picture.color.a, 1.0f) << "no fade";
        // A hidden banner takes no tap.
        const std::size_t playsBefore = engine.audio().plays().size();
        // Opened pages add up over the cases, so each case compares only what its own tap added.
        // The third case, for example, starts with the first case's page already in the list.
        const std::size_t openedBefore = engine.application().openedUrls().size();
        news.eventRedirectButton.Get()->Click();
        const auto& opened = engine.application().openedUrls();
        EXPECT_EQ(std::vector<std::string>(opened.begin() + static_cast<std::ptrdiff_t>(openedBefore),
                                           opened.end()),
                  c.opened);
        const auto& plays = engine.audio().plays();
        // One "Click" sound per page opened, so a tap on a hidden banner must be silent too; other
        // clips are not counted.
        EXPECT_EQ(std::count_if(plays.begin() + static_cast<std::ptrdiff_t>(playsBefore), plays.end(),
                                [](const auto& play) { return play.clip == "Click"; }),
                  static_cast<std::ptrdiff_t>(c.opened.size()));
        // Only the text that fails to parse is reported. The empty status hides the banner without
        // this message, and the log is cleared per case so that an earlier report cannot count
        // here.
        EXPECT_EQ(world.log().Contains("The title data \"EventStatus\" does not read"),
                  c.status == "{not a status");
        EXPECT_TRUE(world.log().Faults().empty());
        engine.scenes().LoadScene("Map");
        engine.RunFrames(2);
    }
}

} // namespace
} // namespace community_test
