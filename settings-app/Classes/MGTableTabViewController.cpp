/*
 * Shows a downloaded list of entries as picture rows and opens the link or video of a tapped row
 * once an alert is answered. Control starts in viewDidLoad, which builds the feed address and
 * hands it to fetchThread on a separate thread. That thread reaches the controller only through a
 * weak reference inside main thread blocks, where the parsed result is stored in dataRetriever and
 * the table reloaded. The table methods read dataRetriever and treat null as no entries. A tap
 * leaves its two targets in urlString and youTubeUrlString, which the alert's answer picks up
 * later.
 */
#include "MGTableTabViewController.h"

#include <algorithm>
#include <cctype>

#include "MGAsynImageView.h"
#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLog.h"
#include "foundation/NSThread.h"
#include "foundation/RunLoop.h"
#include "net/NSURLConnection.h"
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"

MGTableTabViewController* MGTableTabViewController::init() {
    if (!initWithStyle(UITableViewStylePlain))
        return nullptr;
    initWithTabBar();
    return this;
}

void MGTableTabViewController::initWithTabBar() {
    std::string title = "More Apps";
    if (NSBundle* bundle = NSBundle::mainBundle())
        title = bundle->localizedStringForKey(title, "");
    title = Shared::localizeString(title);
    setTitle(title);
    tabBarItem()->setTitle(title);
    tabBarItem()->setImage(SettingsTable::bundleImage("tabbar-moregames.png"));
    tabBarItem()->setTag(1);
}

// The loading panel is hidden as well as released, since the controller can go away while a fetch
// is still running. The base dealloc comes last, after this class has let go of its own objects.
void MGTableTabViewController::dealloc() {
    dataRetriever = nullptr;
    disposeLoadingHud();
    alert = nullptr;
    UITableViewController::dealloc();
}

void MGTableTabViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    if (!Shared::isConnectedToNetwork()) {
        NSLog("More Apps: no network, the list stays empty");
        return;
    }
    std::string server = Shared::bundleSetting(kFeedServerKey, kDefaultFeedServer);
    // Trailing slashes are cut because kFeedPath starts with one: a setting ending in "//" loses
    // both, and the joined address has a single slash there.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    const std::string feedURL = server + kFeedPath;
    // The thread gets a weak reference, so a slow download does not keep the controller alive, and
    // its own copy of feedURL, which is a local of this method.
    WeakRef<MGTableTabViewController> weak(this);
    NSThread::detachNewThread([weak, feedURL] { fetchThread(weak, feedURL); });
}

void MGTableTabViewController::fetchThread(WeakRef<MGTableTabViewController> controller, const std::string& feedURL) {
    // Everything that touches the controller runs on the main thread; the
    // controller may be gone by then.
    RunLoop::main().performAndWait([controller] {
        if (MGTableTabViewController* self = controller.get())
            self->showLoadingHud();
    });
    NSLog("Opening '%s'", feedURL.c_str());
    NSURLRequest request;
    request.URL = feedURL;
    request.timeoutInterval = kFeedTimeout;
    request.maximumBodyLength = kMaximumFeedLength;
    // Stays empty after an error or an unsuccessful status. The empty text is still parsed and
    // stored, so a failed fetch replaces the earlier list too.
    std::string feed;
    // The handler may write to the local feed by reference because the request is synchronous: the
    // result is in place when the call returns.
    NSURLConnection::sendSynchronousRequest(
        request, [&](const NSHTTPURLResponse& response, const std::string& body, const std::optional<NSError>& error) {
            if (!error && response.isSuccess())
                feed = body;
        });
    Ref<MGTableDataRetriever> parsed = make<MGTableDataRetriever>();
    parsed->initWithData(feed);
    if (MGTableDataRetriever::isJailbroken())
        NSLog("*** JAILBROKEN with cydia on it!");
    // Parsing is finished before this block is posted, so the table gets either the old list or
    // the complete new one. The block holds its own Ref to the parsed object, as the thread may
    // have ended by the time it runs.
    RunLoop::main().post([controller, parsed] {
        if (MGTableTabViewController* self = controller.get()) {
            self->dataRetriever = parsed;
            if (UITableView* table = self->tableView())
                table->reloadData();
        }
    });
    RunLoop::main().performAndWait([controller] {
        if (MGTableTabViewController* self = controller.get())
            self->disposeLoadingHud();
    });
}

void MGTableTabViewController::showLoadingHud() {
    // Asks for the view only if it is loaded, so showing the panel never forces a load. With no
    // window, or with a panel already up, nothing is shown.
    UIWindow* window = isViewLoaded() ? UIWindow::windowOfView(viewIfLoaded()) : nullptr;
    if (!window || loadingHUD)
        return;
    loadingHUD = make<UIProgressHUD>();
    if (!loadingHUD->initWithWindow(window)) {
        // Dropped on failure, so that a non-null loadingHUD means a panel that was set up for a
        // window.
        loadingHUD = nullptr;
        return;
    }
    loadingHUD->setText(Shared::localizeString("Loading.."));
    loadingHUD->show(true);
}

// Can be called repeatedly: fetchThread and dealloc both end here, and the second call finds
// loadingHUD null.
void MGTableTabViewController::disposeLoadingHud() {
    if (!loadingHUD)
        return;
    loadingHUD->hide();
    loadingHUD = nullptr;
}

void MGTableTabViewController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
}

long MGTableTabViewController::numberOfRowsInSection(UITableView*, long) {
    return dataRetriever ? static_cast<long>(dataRetriever->numOfEntries()) : 0;
}

// For "[Cydia]x" the bracket is found at 6, so the title is the 5 characters from 1, "Cydia", and
// the URL starts at 7, "x". A missing "]" or a first character other than "[" leaves the whole
// text as the URL.
std::pair<std::string, std::string> MGTableTabViewController::splitLink(const std::string& link) {
    const size_t close = link.find(']');
    if (!link.empty() && link.front() == '[' && close != std::string::npos)
        return {link.substr(1, close - 1), link.substr(close + 1)};
    return {"AppStore", link};
}

// Compares the text before the first colon in lower case, so "ITMS-Apps:x" passes as "itms-apps".
// Text with no colon, or with one at the start, has no scheme and is refused.
bool MGTableTabViewController::isOpenableURL(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string scheme = url.substr(0, colon);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "itms" || scheme == "itms-apps" || scheme == "cydia";
}

void MGTableTabViewController::open(const std::string& url) {
    UIApplication* app = UIApplication::sharedApplication();
    if (!isOpenableURL(url)) {
        NSLog("More Apps: not opening \"%s\"", url.c_str());
        return;
    }
    if (!app || !app->openURL(url))
        NSLog("More Apps: cannot open \"%s\"", url.c_str());
}

void MGTableTabViewController::didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    table->deselectRowAtIndexPath(indexPath, false);
    const long eid = indexPath->row();
    std::optional<std::string> link = dataRetriever ? dataRetriever->linkUrlStringForEntrytID(eid) : std::nullopt;
    // Past this check dataRetriever is known to be non-null, which the lines below rely on.
    if (!link)
        return;
    auto [buttonTitle, target] = splitLink(*link);
    // Both targets are kept in members because the alert is answered after this method has
    // returned. A feed that arrives in the meantime does not change what the buttons open.
    urlString = target;
    youTubeUrlString = dataRetriever->youTubeUrlStringForEntrytID(eid).value_or("");
    const std::string name = dataRetriever->nameStringForEntrytID(eid).value_or("");
    std::vector<std::string> buttons{buttonTitle};
    // An empty text, "none" and "NONE" count as no video, and the alert then has just the link
    // button.
    if (!youTubeUrlString.empty() && youTubeUrlString != "none" && youTubeUrlString != "NONE")
        buttons.push_back("YouTube");
    alert = make<UIAlertView>();
    alert->initWithTitle("", name, WeakProtocol<UIAlertViewDelegate>(this), "Cancel", buttons);
    alert->show();
}

// Index 0 is Cancel and does nothing, 1 is the link button and 2 is YouTube. The numbers follow
// the order in which didSelectRowAtIndexPath fills its button list, so both must change together.
void MGTableTabViewController::clickedButtonAtIndex(UIAlertView*, long buttonIndex) {
    NSLog("Pressed %ld", buttonIndex);
    if (buttonIndex == 1)
        open(urlString);
    else if (buttonIndex == 2)
        open(youTubeUrlString);
}

Ref<UITableViewCell> MGTableTabViewController::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    const long eid = indexPath->row();
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell) {
        updateCell(cell.get(), eid);
        return cell;
    }
    return cellForEntryID(eid);
}

Ref<UITableViewCell> MGTableTabViewController::cellForEntryID(long eid) {
    const CGRect frame = CGRectMake(0, 0, 320, kRowHeight);
    Ref<UITableViewCell> cell = make<UITableViewCell>();
    cell->initWithFrame(frame, kCellIdentifier);
    cell->setAutoresizesSubviews(true);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setClipsToBounds(true);
    Ref<MGAsynImageView> picture = makeView<MGAsynImageView>(frame);
    // updateCell finds the picture in a reused cell by this tag.
    picture->setTag(1);
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    cell->contentView()->addSubview(picture);
    picture->loadImageFromURL(dataRetriever ? dataRetriever->urlForEntryID(eid).value_or("") : "", eid);
    return cell;
}

// Points a recycled cell's existing picture at another entry instead of adding a second one. An
// entry without a URL passes an empty string, so the load call is made for it too.
void MGTableTabViewController::updateCell(UITableViewCell* cell, long eid) {
    cell->contentView()->setNeedsLayout();
    Ref<UIView> tagged = cell->contentView()->viewWithTag(1);
    if (auto* picture = dynamic_cast<MGAsynImageView*>(tagged.get()))
        picture->loadImageFromURL(dataRetriever ? dataRetriever->urlForEntryID(eid).value_or("") : "", eid);
}
