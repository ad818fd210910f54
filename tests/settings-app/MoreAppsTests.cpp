// The More Apps tab: its feed read from a loopback server, its rows and
// their pictures, and the alert a tapped row opens.

#include "NetworkFixture.h"
#include "foundation/NSFileManager.h"
#include "platform/TestPng.h"
#include "uikit/UIProgressHUD.h"

namespace {

// Checks the feed parser on plain strings, then the whole tab against a loopback server, and last
// the picture views by themselves. Small builders make feed XML and pictures whose width gives
// away the entry number, so a wrong picture in a row shows up as a wrong width. The fixture
// launches the app, selects the tab and hands back its controller. Routes have to be set before
// the tab opens, because opening it reads the feed. Loading runs alongside the test, so results
// are read after settling. Pictures are cached by entry number and shared between views, which
// matters wherever a test loads the same number twice.
constexpr const char* kFeedPath = "/MoreGames/velqodialer.xml";

// A picture whose width names the entry.
std::string pictureFor(long eid) {
    // Width is 10 + eid and height 4, so entry 3 gives 13x4 and the vector holds 4 * 13 = 52
    // pixels.
    Ref<UIImage> image = UIImage::imageWithPixels(static_cast<int>(10 + eid), 4,
                                                  std::vector<std::uint32_t>(static_cast<size_t>(4 * (10 + eid)), 0xff00ff00u));
    return UIImagePNGRepresentation(image.get());
}

// The values go in unescaped, so a caller writes &amp; for an ampersand and can pass quotes or
// blanks through unchanged.
std::string entry(const std::string& image, const std::string& link, const std::string& video, const std::string& name) {
    return "<ENTRY><IMAGEURL>" + image + "</IMAGEURL><LINKURL>" + link + "</LINKURL><LINKYOUTUBEURL>" + video +
           "</LINKYOUTUBEURL><NAME>" + name + "</NAME></ENTRY>";
}

std::string feed(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TABLEENTRIES>" + entries + "</TABLEENTRIES>";
}

// Goes straight to the parser, with no server or app, so bytes that are not a feed can be passed
// too.
Ref<MGTableDataRetriever> parse(const std::string& bytes) {
    Ref<MGTableDataRetriever> retriever = make<MGTableDataRetriever>();
    retriever->initWithData(bytes);
    return retriever;
}

// The server, the app and its delegate come from the base fixture; this class adds the way to the
// tab and to the pictures in its cells.
class MoreAppsTest : public NetworkSettingsTest {
protected:
    void SetUp() override {
        NetworkSettingsTest::SetUp();
        // Some tests create kCydiaPath and others rely on its absence, so nothing learned about it
        // may carry over from one test to the next.
        MGTableDataRetriever::forgetJailbreakForTesting();
    }

    // The tab, shown in the app's window, with its feed read.
    MGTableTabViewController* openTab() {
        // The feed's route must already be set here. Alerts raised by the launch are removed
        // before the tab is selected, so that tests counting visible alerts see only those from
        // their own taps.
        launch();
        settle();
        UIAlertView::removeAllForTesting();
        delegate->tabbarController()->setSelectedIndex(2);
        settle();
        // Null when the selected controller is of another class, which is why callers assert on
        // the result before using it.
        return dynamic_cast<MGTableTabViewController*>(delegate->tabbarController()->selectedViewController());
    }
    // The path has to match the one servePictures registers, or the picture is not found.
    std::string imageURL(long eid) const { return server.url() + "/img/" + std::to_string(eid) + ".png"; }
    void servePictures(long count) {
        for (long eid = 0; eid < count; ++eid)
            server.route("/img/" + std::to_string(eid) + ".png", {200, pictureFor(eid)});
    }
    // The picture view is found by tag 1 in the cell's content view. The result is a plain pointer
    // that owns nothing, so use it only while the cell still holds the view. Null for no cell or
    // for a tagged view of another class.
    static MGAsynImageView* pictureOf(UITableViewCell* cell) {
        return cell ? dynamic_cast<MGAsynImageView*>(cell->contentView()->viewWithTag(1).get()) : nullptr;
    }
    // Returns -1 for no view or no picture, which cannot be mistaken for a width from pictureFor,
    // as those start at 10.
    static int widthShown(MGAsynImageView* view) {
        Ref<UIImage> image = view ? view->image() : nullptr;
        return image ? image->pixelWidth() : -1;
    }
};

TEST(MoreAppsFeedTest, ValuesLinksAndButtons) {
    // Entry 0 has its image address in quotes and loses them. Entry 1 has blanks outside the
    // quotes, so the value does not begin and end with a quote and stays as written. Entry 3 has
    // neither image nor video.
    Ref<MGTableDataRetriever> retriever = parse(feed(
        entry("\"http://h/a.png\"", "[Get it]http://h/a?x=1&amp;y=2", "none", "Tom &amp; Jerry") +
        entry(" \"http://h/b.png\" ", "http://h/b", "NONE", "B") + entry("http://h/c.png", "[]itms://c", "http://v/c", "C") +
        "<ENTRY><LINKURL>[Get<b>bold</b>http://h/d</LINKURL><NAME><![CDATA[D]]>&#x41;</NAME></ENTRY>"));
    ASSERT_EQ(retriever->numOfEntries(), 4u);
    EXPECT_EQ(retriever->urlForEntryID(0), "http://h/a.png");
    EXPECT_EQ(retriever->urlForEntryID(1), " \"http://h/b.png\" ");
    EXPECT_EQ(retriever->urlForEntryID(3), std::nullopt);
    // The parser decodes &amp; but keeps the bracketed title; splitLink separates that later.
    EXPECT_EQ(retriever->linkUrlStringForEntrytID(0), "[Get it]http://h/a?x=1&y=2");
    EXPECT_EQ(retriever->nameStringForEntrytID(0), "Tom & Jerry");
    // Text after an element nested in a value is not part of it.
    EXPECT_EQ(retriever->linkUrlStringForEntrytID(3), "[Get");
    // A CDATA section and a character reference side by side join into one value: D, then &#x41;
    // which is A.
    EXPECT_EQ(retriever->nameStringForEntrytID(3), "DA");
    EXPECT_EQ(retriever->youTubeUrlStringForEntrytID(3), std::nullopt);

    // A title counts only when the link starts with a bracket that is also closed. An empty title
    // stays empty, while a missing or unclosed one becomes AppStore and leaves the link whole.
    struct Case {
        const char* link;
        const char* title;
        const char* url;
    } cases[] = {
        {"[Get it]http://h/a", "Get it", "http://h/a"},
        {"[]itms://c", "", "itms://c"},
        {"http://h/b", "AppStore", "http://h/b"},
        {"[no end http://h/e", "AppStore", "[no end http://h/e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(MGTableTabViewController::splitLink(c.link), std::make_pair(std::string(c.title), std::string(c.url)));
    }
}

TEST(MoreAppsFeedTest, AValueOfBlanksIsAValueSoEntriesStayInStep) {
    // Images, videos and names are looked up by position, so a dropped blank would shift all that
    // follow it. With the three blank names skipped, Delta would answer for entry 0 instead of
    // entry 3.
    Ref<MGTableDataRetriever> retriever = parse(feed(
        entry(" ", "http://h/a", " ", " ") + entry("\n\t", "http://h/b", "none", "\r\n") +
        "<ENTRY><IMAGEURL><![CDATA[ ]]></IMAGEURL><LINKURL>http://h/c</LINKURL><LINKYOUTUBEURL>none</LINKYOUTUBEURL>"
        "<NAME> <b>x</b></NAME></ENTRY>" +
        entry("http://h/d.png", "http://h/d", "http://v/d", "Delta")));
    ASSERT_EQ(retriever->numOfEntries(), 4u);
    struct Case {
        long eid;
        std::string image;
        std::string video;
        std::string name;
    } cases[] = {
        {0, " ", " ", " "},
        // Line ends read as XML reads them.
        {1, "\n\t", "none", "\n"},
        {2, " ", "none", " "},
        {3, "http://h/d.png", "http://v/d", "Delta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eid);
        EXPECT_EQ(retriever->urlForEntryID(c.eid), c.image);
        EXPECT_EQ(retriever->youTubeUrlStringForEntrytID(c.eid), c.video);
        EXPECT_EQ(retriever->nameStringForEntrytID(c.eid), c.name);
    }
}

TEST(MoreAppsFeedTest, WithoutLinksThereAreNoEntriesAndNotXMLGivesNone) {
    // Entries are counted by their links, so an image and a name alone make none.
    EXPECT_EQ(parse(feed("<ENTRY><IMAGEURL>http://h/a.png</IMAGEURL><NAME>A</NAME></ENTRY>"))->numOfEntries(), 0u);
    EXPECT_EQ(parse("this is no feed")->numOfEntries(), 0u);
    EXPECT_EQ(parse("")->numOfEntries(), 0u);
}

TEST(MoreAppsFeedTest, OnlyWebAndStoreLinksOpen) {
    // The scheme is compared without regard to case, as HTTPS shows.
    for (const char* url : {"http://h/a", "HTTPS://h/a", "itms://a", "itms-apps://a", "cydia://package/a"})
        EXPECT_TRUE(MGTableTabViewController::isOpenableURL(url)) << url;
    // Besides schemes outside the list, an empty string, an empty scheme and text without a colon
    // are refused.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "tel:123", "", ":x", "no scheme"})
        EXPECT_FALSE(MGTableTabViewController::isOpenableURL(url)) << url;
}

// B is dropped for its cydia scheme and D for its Rock title, although D's address is plain http.
// Dropping B must remove index 1 from links, names and images together, so C moves to 1 in the
// links and names, while the images shrink to i0 alone and have nothing at 1.
TEST_F(MoreAppsTest, StoreOnlyEntriesNeedTheCydiaApp) {
    // The list of images is shorter than the links: the filter leaves it alone beyond its end.
    const std::string bytes = feed(entry("i0", "http://a", "none", "A") + entry("i1", "[Cydia]cydia://b", "none", "B") +
                                   "<ENTRY><LINKURL>http://c</LINKURL><NAME>C</NAME></ENTRY>" +
                                   "<ENTRY><LINKURL>[Rock]http://d</LINKURL></ENTRY>");
    Ref<MGTableDataRetriever> without = parse(bytes);
    ASSERT_EQ(without->numOfEntries(), 2u);
    EXPECT_EQ(without->linkUrlStringForEntrytID(1), "http://c");
    EXPECT_EQ(without->nameStringForEntrytID(1), "C");
    EXPECT_EQ(without->urlForEntryID(1), std::nullopt);
    EXPECT_EQ(without->nameStringForEntrytID(0), "A");

    // The directory's presence decides the filter, and the same bytes are parsed again because
    // filtering happens as a feed is read. All four entries now stay, with D at index 3.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(MGTableDataRetriever::kCydiaPath, true));
    Ref<MGTableDataRetriever> with = parse(bytes);
    EXPECT_EQ(with->numOfEntries(), 4u);
    EXPECT_EQ(with->linkUrlStringForEntrytID(3), "[Rock]http://d");
}

TEST_F(MoreAppsTest, TheTabListsTheFeedWithItsPicturesAndOpensLinks) {
    // Alpha has a titled link and no video; Beta has an untitled link and a video. Between them
    // they cover both button layouts.
    server.route(kFeedPath, {200, feed(entry(imageURL(0), "[Get it]http://h/a", "none", "Alpha") +
                                       entry(imageURL(1), "itms://b", "http://v/b", "Beta"))});
    servePictures(2);
    MGTableTabViewController* tab = openTab();
    ASSERT_NE(tab, nullptr);
    // Opening the tab asks for the feed just once.
    EXPECT_EQ(server.hits(kFeedPath), 1);
    EXPECT_EQ(tab->loadingPanel(), nullptr);
    UITableView* table = fullTable(tab);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // The pictures are separate downloads, so they get time to arrive before their widths are
    // read.
    settle();
    EXPECT_EQ(widthShown(pictureOf(cell(tab, 0, 0))), 10);
    EXPECT_EQ(widthShown(pictureOf(cell(tab, 0, 1))), 11);
    EXPECT_EQ(pictureOf(cell(tab, 0, 1))->accessibilityLabel(), "entry 1, picture 11x4");

    // Button 0 is Cancel, 1 opens the link and 2 the video. A video of "none" adds no third
    // button, so Alpha has two buttons and Beta three.
    struct Case {
        long row;
        std::vector<std::string> buttons;
        long press;
        std::string opened;
    } cases[] = {
        {0, {"Cancel", "Get it"}, 1, "http://h/a"},
        {1, {"Cancel", "AppStore", "YouTube"}, 2, "http://v/b"},
        {1, {"Cancel", "AppStore", "YouTube"}, 1, "itms://b"},
        {1, {"Cancel", "AppStore", "YouTube"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Opened addresses pile up in the app, so each case starts from an empty list.
        app->clearOpenedURLs();
        tap(tab, 0, c.row);
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        // Exactly one alert also shows that the button pressed in the case before closed its own.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->message(), c.row == 0 ? "Alpha" : "Beta");
        std::vector<std::string> buttons;
        for (long i = 0; i < alerts[0]->numberOfButtons(); ++i)
            buttons.push_back(alerts[0]->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, c.buttons);
        ASSERT_TRUE(alerts[0]->tapButton(c.press));
        // Cancel is the case with an empty address, and must leave the list empty rather than
        // holding an empty string.
        EXPECT_EQ(app->openedURLs(),
                  c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
}

TEST_F(MoreAppsTest, ALinkOfAnotherSchemeIsNotOpened) {
    // Link and video both carry schemes outside the accepted ones. The buttons still appear; the
    // refusal comes when one is pressed.
    server.route(kFeedPath, {200, feed(entry("", "[Run]javascript:alert(1)", "file:///etc/passwd", "X"))});
    MGTableTabViewController* tab = openTab();
    tap(tab, 0, 0);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(1));
    // Pressing a button closes the alert, so the row is tapped again to reach the video button.
    tap(tab, 0, 0);
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(2));
    EXPECT_TRUE(app->openedURLs().empty());
}

TEST_F(MoreAppsTest, AStoreLinkOpensWhileTheStoresAppIsInstalled) {
    // This must come before the feed is read, or the entry is filtered out and there is no row to
    // tap.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(MGTableDataRetriever::kCydiaPath, true));
    server.route(kFeedPath, {200, feed(entry("", "[Cydia]cydia://package/com.example.tool", "none", "Tool"))});
    MGTableTabViewController* tab = openTab();
    ASSERT_NE(tab, nullptr);
    tap(tab, 0, 0);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->buttonTitleAtIndex(1), "Cydia");
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(1));
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"cydia://package/com.example.tool"});
}

TEST_F(MoreAppsTest, AHundredAndFiftyEntriesEachWithItsCachedPicture) {
    std::string entries;
    for (long eid = 0; eid < 150; ++eid)
        entries += entry(imageURL(eid), "http://h/" + std::to_string(eid), "none", "E" + std::to_string(eid));
    server.route(kFeedPath, {200, feed(entries)});
    servePictures(150);
    MGTableTabViewController* tab = openTab();
    UITableView* table = tab->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 150);
    // Scrolled down row by row, as a finger would.
    auto rowCell = [&](long row) {
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, 0);
        table->scrollToRowAtIndexPath(path.get(), UITableViewScrollPositionNone, false);
        settle();
        return table->cellForRowAtIndexPath(path.get());
    };
    for (long row = 0; row < 150; row += 3)
        rowCell(row);
    // The loop's last stop is row 147, so the final row is visited separately.
    rowCell(149);
    // Entry 120 has width 10 + 120 = 130, so a reused cell still showing another row's picture
    // would fail here.
    EXPECT_EQ(widthShown(pictureOf(rowCell(120))), 130);
    // Checked for null first, since the next line reads through it. Entry 149 is 10 + 149 = 159
    // wide.
    ASSERT_NE(MGAsynImageView::cachedImageView(149), nullptr);
    EXPECT_EQ(MGAsynImageView::cachedImageView(149)->image()->pixelWidth(), 159);
    // Shown again from the cache, without another download.
    const int hits = server.hits("/img/120.png");
    rowCell(0);
    EXPECT_EQ(widthShown(pictureOf(rowCell(120))), 130);
    EXPECT_EQ(server.hits("/img/120.png"), hits);
}

TEST_F(MoreAppsTest, AReusedViewKeepsTheNewerPicture) {
    servePictures(3);
    Ref<MGAsynImageView> view = makeView<MGAsynImageView>(CGRectMake(0, 0, 320, 103));
    // This puts entry 0 in the cache, which the first case below depends on.
    view->loadImageFromURL(imageURL(0), 0);
    settle();
    ASSERT_EQ(widthShown(view.get()), 10);
    struct Case {
        const char* name;
        long next;
        int shown;
    } cases[] = {{"from the cache", 0, 10}, {"from the network", 2, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply for entry 1 is held until server.release(), so the view is handed another
        // entry while that load is still pending.
        server.route("/img/1.png", {200, pictureFor(1), true, 10});
        view->loadImageFromURL(imageURL(1), 1);
        runUntil([&] { return server.hits("/img/1.png") > 0; });
        // The later request wins, whether it is answered at once from the cache, giving width 10,
        // or from the network, giving 12. The late reply for entry 1 must not replace it.
        view->loadImageFromURL(imageURL(c.next), c.next);
        server.release();
        settle();
        EXPECT_EQ(widthShown(view.get()), c.shown);
        // The abandoned load leaves nothing in the cache, so entry 1 is downloaded afresh in the
        // second case.
        EXPECT_EQ(MGAsynImageView::cachedImageView(1), nullptr);
        // A replaced picture's view has to go, or a reused view would stack up one more with each
        // load.
        EXPECT_EQ(view->subviews().size(), 1u);
    }
}

TEST_F(MoreAppsTest, OnlyPicturesThatDecodeAreKept) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The second case is a real PNG of 4097 * 2048 = 8,390,656 pixels. It must end just like the
    // bytes that are no picture: no image, nothing cached and the label still at loading.
    const Case cases[] = {
        {"not a picture", "not a picture"},
        {"more pixels than any picture", testpng::blackAndWhite(4097, 2048)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/img/0.png", {200, c.bytes});
        Ref<MGAsynImageView> view = makeView<MGAsynImageView>(CGRectMake(0, 0, 320, 103));
        view->loadImageFromURL(imageURL(0), 0);
        settle();
        EXPECT_EQ(view->image(), nullptr);
        EXPECT_EQ(MGAsynImageView::cachedImageView(0), nullptr);
        EXPECT_EQ(view->accessibilityLabel(), "entry 0, loading picture");
    }
}

TEST_F(MoreAppsTest, AFeedThatCannotBeReadGivesNoRowsAndNoPanel) {
    // A good feed, made longer than a feed is read by a comment.
    const std::string good = feed(entry("i", "http://a", "none", "A"));
    const std::string tooLong =
        good + "<!--" + std::string(static_cast<size_t>(MGTableTabViewController::kMaximumFeedLength), '-') + "-->";
    // The 404 carries a good feed as its body, so a row would appear if the status were ignored.
    struct Case {
        const char* name;
        CountingServer::Route route;
    } cases[] = {
        {"404", {404, good}},
        {"not XML", {200, "<html><body>oops"}},
        {"over the limit, with length", {200, tooLong, true}},
        {"over the limit, without length", {200, tooLong, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // openTab launches the app, so every case needs a new one, with its route set before the
        // tab opens.
        startFreshApp();
        server.route(kFeedPath, c.route);
        MGTableTabViewController* tab = openTab();
        ASSERT_NE(tab, nullptr);
        // Failure is quiet: an empty table, the panel taken away and no alert.
        EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(tab->loadingPanel(), nullptr);
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
}

TEST_F(MoreAppsTest, AFeedNestedAHundredThousandDeepIsReadOnItsThread) {
    // A reader that called itself for every nested element would need 100,000 calls on the stack
    // at once, so this depth shows that reading does not depend on stack space per level.
    const size_t depth = 100000;
    std::string nested;
    // Each level takes 3 bytes to open and 4 to close, 700,000 in all, so 800,000 leaves room for
    // the entry in the middle.
    nested.reserve(8 * depth);
    for (size_t i = 0; i < depth; ++i)
        nested += "<a>";
    // The named elements count at any depth.
    nested += entry(imageURL(0), "http://h/deep", "none", "Deep");
    for (size_t i = 0; i < depth; ++i)
        nested += "</a>";
    server.route(kFeedPath, {200, feed(entry(imageURL(0), "http://h/top", "none", "Top") + nested)});
    MGTableTabViewController* tab = openTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->tableView()->numberOfRowsInSection(0), 2);
    // Entries keep document order, so the deeply nested one is row 1, after Top.
    tap(tab, 0, 1);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "Deep");
}

TEST_F(MoreAppsTest, APictureOverItsLimitIsNotDownloaded) {
    // A good picture; bytes after its end do not change it.
    const std::string picture = pictureFor(0);
    // The size must be at least that of the picture, because the subtraction is unsigned and would
    // wrap to a huge count.
    const auto padded = [&](long long size) { return picture + std::string(static_cast<size_t>(size) - picture.size(), '\0'); };
    const long long limit = MGAsynImageView::kMaximumLength;
    // The limit itself is still accepted and one byte more is refused. With a length announced the
    // excess is known before the body; without one it shows only by counting the bytes that
    // arrive.
    struct Case {
        const char* name;
        std::string bytes;
        bool announceLength;
        bool shown;
    } cases[] = {
        {"at the limit", padded(limit), true, true},
        {"over the limit, with length", padded(limit + 1), true, false},
        {"over the limit, without length", padded(limit + 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case caches entry 0, and without emptying the cache the later cases would show
        // that picture instead of downloading.
        MGAsynImageView::emptyCacheForTesting();
        server.route("/img/0.png", {200, c.bytes, c.announceLength});
        Ref<MGAsynImageView> view = makeView<MGAsynImageView>(CGRectMake(0, 0, 320, 103));
        view->loadImageFromURL(imageURL(0), 0);
        settle();
        EXPECT_EQ(widthShown(view.get()), c.shown ? 10 : -1);
        EXPECT_EQ(MGAsynImageView::cachedImageView(0) != nullptr, c.shown);
        EXPECT_EQ(view->accessibilityLabel(), c.shown ? "entry 0, picture 10x4" : "entry 0, loading picture");
    }
}

TEST_F(MoreAppsTest, TheLoadingPanelShowsWhileTheFeedLoads) {
    // The feed's reply is held until server.release(), which keeps the load open long enough to
    // look at the panel.
    server.route(kFeedPath, {200, feed(entry("i", "http://a", "none", "A")), true, 10});
    launch();
    settle();
    // The tab is selected by hand because openTab settles afterwards, while this test has to look
    // during the load.
    delegate->tabbarController()->setSelectedIndex(2);
    auto* tab = dynamic_cast<MGTableTabViewController*>(delegate->tabbarController()->selectedViewController());
    runUntil([&] { return tab->loadingPanel() != nullptr; });
    // Once the request has reached the server and its reply is held, the load is surely under way,
    // so the panel must still be there.
    server.waitForHits(kFeedPath, 1);
    ASSERT_NE(tab->loadingPanel(), nullptr);
    EXPECT_TRUE(tab->loadingPanel()->isShowing());
    EXPECT_EQ(tab->loadingPanel()->text(), "Loading..");
    server.release();
    settle();
    // The panel goes away once the reply is complete, and the row from the feed has taken its
    // place.
    EXPECT_EQ(tab->loadingPanel(), nullptr);
    EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), 1);
}

}  // namespace
