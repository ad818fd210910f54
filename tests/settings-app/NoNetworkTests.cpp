// The settings app on a phone without a network: every request fails at
// once, each feature shows its failure, and the server hears nothing.

#include "NetworkFixture.h"

namespace {

constexpr const char* kPackagePath = "/pkg/velqo_6.12.deb";
constexpr const char* kFeedPath = "/MoreGames/velqodialer.xml";

// Serves a complete update and a one-entry feed, so an empty result in these tests comes from the
// missing network and not from a server with nothing to give.
class NoNetworkTest : public NetworkSettingsTest {
protected:
    void SetUp() override {
        // The base step comes first because it turns reachability on and writes the server's
        // address into the bundle; the routes can follow, since nothing asks for them before
        // launch().
        NetworkSettingsTest::SetUp();
        server.route("/version.txt", {200, "6.12\n" + server.url() + kPackagePath});
        server.route(kPackagePath, {200, "package bytes"});
        server.route(kFeedPath, {200, "<TABLEENTRIES><ENTRY><IMAGEURL>" + server.url() +
                                          "/a.png</IMAGEURL><LINKURL>http://127.0.0.1/a</LINKURL>"
                                          "<NAME>Alpha</NAME></ENTRY></TABLEENTRIES>"});
    }
    // Deletes the file that reachability is read from. remove() returns false when there is no
    // such file, so a second call in one test would fail here.
    void dropNetwork() { ASSERT_TRUE(std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath))); }
    // The .sig path has no route, yet a request for it would still count, because the server adds
    // the hit before it looks the route up.
    int allHits() const {
        return server.hits("/version.txt") + server.hits(kPackagePath) + server.hits(std::string(kPackagePath) + ".sig") +
               server.hits(kFeedPath) + server.hits("/a.png");
    }
};

TEST_F(NoNetworkTest, TheUpdateCheckAndMoreAppsFailWithoutAskingTheServer) {
    dropNetwork();
    launch();
    settle();
    // The check made at launch fails silently; the one started by the tap below reports its
    // failure in an alert.
    EXPECT_TRUE(alertTitles().empty());
    tap(mainScreen(), 2, 0);
    settle();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"No update available"});
    EXPECT_FALSE(mainScreen()->isCheckingForUpdate());
    UIAlertView::removeAllForTesting();

    delegate->tabbarController()->setSelectedIndex(2);
    settle();
    auto* moreApps = dynamic_cast<MGTableTabViewController*>(delegate->tabbarController()->selectedViewController());
    ASSERT_NE(moreApps, nullptr);
    EXPECT_EQ(moreApps->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(allHits(), 0);
}

TEST_F(NoNetworkTest, ADownloadAfterTheNetworkWentFailsWithoutAskingTheServer) {
    launch();
    settle();
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"New Version"});
    ASSERT_EQ(server.hits("/version.txt"), 1);
    dropNetwork();
    ASSERT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(1));
    runUntil([] { return UIActionSheet::visibleSheets().empty() && !UIAlertView::visibleAlerts().empty(); });
    std::vector<std::string> texts;
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        texts.push_back(alert->title() + " / " + alert->message());
    EXPECT_EQ(texts, std::vector<std::string>{"Error / Update Failed !"});
    // The one hit is the version request made before the network went, so neither the package nor
    // its signature was asked for.
    EXPECT_EQ(allHits(), 1);
}

}  // namespace
