#pragma once
// The More Apps tab: the maker's other apps, one 320 by 103 point banner
// row per entry of the feed, which is read on a thread of its own each time
// the tab's view loads, behind a loading panel. Tapping a row asks, in an
// alert with the entry's name, whether to open its link or its video.
//
// The feed's address is the bundle setting kFeedServerKey (scheme and host)
// with kFeedPath; without a network nothing is fetched and the list stays
// empty. A feed that cannot be read, or is longer than kMaximumFeedLength,
// gives an empty list. The parsed feed
// takes the place of the old one on the main thread. Links are opened only
// when their scheme is http, https or one of the stores' (itms, itms-apps,
// cydia).

#include <optional>
#include <string>
#include <utility>

#include "MGTableDataRetriever.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIProgressHUD.h"
#include "uikit/UITableViewController.h"

class MGTableTabViewController : public UITableViewController, public UIAlertViewDelegate {
    OBJECT_CLASS(MGTableTabViewController, UITableViewController)
public:
    static constexpr const char* kFeedServerKey = "VelqoMoreAppsServer";
    static constexpr const char* kDefaultFeedServer = "http://www.velqo.com";
    static constexpr const char* kFeedPath = "/MoreGames/velqodialer.xml";
    static constexpr const char* kCellIdentifier = "entryCellIdentifier";
    static constexpr CGFloat kRowHeight = 103;
    static constexpr double kFeedTimeout = 60;
    // A feed of a hundred entries (the picture cache has room for that many)
    // is some 50 KB; a feed beyond this is not read.
    static constexpr long long kMaximumFeedLength = 1024 * 1024;

    MGTableTabViewController* init() override;
    void dealloc() override;
    void viewDidLoad() override;
    // The feed's download and parse, on the calling (background) thread.
    static void fetchThread(WeakRef<MGTableTabViewController> controller, const std::string& feedURL);
    void showLoadingHud();
    void disposeLoadingHud();
    void viewWillAppear(bool animated) override;
    void initWithTabBar();
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView*, NSIndexPath*) override { return kRowHeight; }
    void clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) override;
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    long numberOfRowsInSection(UITableView*, long section) override;

    // A link's button title and URL: "[Title]URL" gives both, any other
    // link is the URL under "AppStore".
    static std::pair<std::string, std::string> splitLink(const std::string& link);
    // Whether a feed's URL may be opened.
    static bool isOpenableURL(const std::string& url);

    MGTableDataRetriever* retriever() const { return dataRetriever.get(); }
    UIProgressHUD* loadingPanel() const { return loadingHUD.get(); }

private:
    Ref<UITableViewCell> cellForEntryID(long eid);
    void updateCell(UITableViewCell* cell, long eid);
    void open(const std::string& url);

    Ref<MGTableDataRetriever> dataRetriever;
    Ref<UIProgressHUD> loadingHUD;
    Ref<UIAlertView> alert;
    std::string urlString;
    std::string youTubeUrlString;
};
