/*
 * Shows one picture at a time in a view, taken from a cache shared by all such views or downloaded
 * behind a spinner. loadImageFromURL first ends the running download, then either shows the cached
 * picture view or starts a request whose events collect the bytes and finally decode them. The
 * view holds either the spinner or the picture as its one subview, and redraw and image rely on
 * that by looking at the front subview. last_eid ties the running download to its cache entry.
 */
#include "MGAsynImageView.h"

#include <cstdio>
#include <map>

#include "foundation/NSLog.h"

namespace {

std::map<long, Ref<UIImageView>>& img_cache() {
    static std::map<long, Ref<UIImageView>> cache;
    return cache;
}

}  // namespace

void MGAsynImageView::dealloc() {
    NSLog("****** Dealloc ");
    cancelDownload();
    activityIndicator = nullptr;
    UIView::dealloc();
}

UIImageView* MGAsynImageView::cachedImageView(long eid) {
    auto it = img_cache().find(eid);
    return it == img_cache().end() ? nullptr : it->second.get();
}

void MGAsynImageView::emptyCacheForTesting() {
    img_cache().clear();
}

void MGAsynImageView::cancelDownload() {
    // Partial bytes go together with the connection, so the next download starts with none.
    if (connection)
        connection->cancel();
    connection.reset();
    data.reset();
}

void MGAsynImageView::removeAllSubviews() {
    // Works on a copy holding references, because each removal changes the view's own list.
    std::vector<Ref<UIView>> children = subviews();
    for (const Ref<UIView>& child : children)
        child->removeFromSuperview();
}

void MGAsynImageView::loadImageFromURL(const std::string& url, long eid) {
    cancelDownload();
    // Set before the cache is asked, so the accessibility label names the new entry in both cases.
    last_eid = eid;
    if (UIImageView* cached = cachedImageView(eid)) {
        removeActivityIndicator();
        removeAllSubviews();
        Ref<UIImageView> keep(cached);
        // The cache holds the view itself and not a copy; a view has one superview, so adding it
        // here takes it away from any other.
        addSubview(keep);
        keep->setFrame(bounds());
        redraw();
        return;
    }
    removeAllSubviews();
    setupActivityIndicator();
    // Without an address no request starts and the spinner keeps turning.
    if (url.empty())
        return;
    NSURLRequest request;
    request.URL = url;
    request.timeoutInterval = kTimeout;
    request.maximumBodyLength = kMaximumLength;
    // The events hold the view weakly, so a running download does not keep it alive and late
    // events find null.
    WeakRef<MGAsynImageView> weak(this);
    NSURLConnection::Events events;
    events.didReceiveResponse = [weak](const NSHTTPURLResponse& response) {
        if (MGAsynImageView* view = weak.get())
            view->didReceiveResponse(response);
    };
    events.didReceiveData = [weak](std::string_view piece) {
        if (MGAsynImageView* view = weak.get())
            view->didReceiveData(piece);
    };
    events.didFinish = [weak](const std::optional<NSError>& error) {
        if (MGAsynImageView* view = weak.get())
            view->connectionDidFinishLoading(error);
    };
    // Cleared before the start, so a download that fails before any response cannot pass on the
    // status of the one before.
    status = 0;
    connection = NSURLConnection::start(request, std::move(events));
}

void MGAsynImageView::didReceiveResponse(const NSHTTPURLResponse& response) {
    status = response.statusCode;
    // Bytes that came before this response do not belong to its body.
    data.reset();
}

void MGAsynImageView::didReceiveData(std::string_view piece) {
    // data stays absent until the first piece, so an empty body is never handed to the decoder.
    if (!data) {
        data = std::string();
        data->reserve(2048);
    }
    data->append(piece);
}

void MGAsynImageView::connectionDidFinishLoading(const std::optional<NSError>& error) {
    connection.reset();
    // A 404 answer with an error page, for example, ends here as null even though bytes arrived.
    Ref<UIImage> picture = !error && status >= 200 && status <= 299 && data ? UIImage::imageWithData(*data) : nullptr;
    data.reset();
    // Only a picture that decodes is shown and kept; otherwise the spinner stays.
    if (!picture)
        return;
    removeActivityIndicator();
    removeAllSubviews();
    Ref<UIImageView> imageView = make<UIImageView>();
    imageView->initWithImage(picture);
    imageView->setContentMode(UIViewContentModeScaleAspectFit);
    imageView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    addSubview(imageView);
    imageView->setFrame(bounds());
    redraw();
    // last_eid still names this download's entry, since a newer load would have cancelled it
    // first.
    img_cache()[last_eid] = imageView;
}

void MGAsynImageView::redraw() {
    if (!subviews().empty())
        subviews().front()->setNeedsLayout();
    setNeedsLayout();
}

Ref<UIImage> MGAsynImageView::image() const {
    if (subviews().empty())
        return nullptr;
    // While the spinner is in front the cast gives null, which callers read as no picture.
    auto* imageView = dynamic_cast<UIImageView*>(subviews().front().get());
    return imageView ? imageView->image() : nullptr;
}

std::string MGAsynImageView::accessibilityLabel() const {
    if (last_eid < 0)
        return "";
    const std::string entry = "entry " + std::to_string(last_eid);
    // Sizes are cut to whole numbers, as in "entry 3, picture 640x206"; a failed load still reads
    // as loading.
    if (Ref<UIImage> picture = image())
        return entry + ", picture " + std::to_string(static_cast<int>(picture->size().width)) + "x" +
               std::to_string(static_cast<int>(picture->size().height));
    return entry + ", loading picture";
}

void MGAsynImageView::setupActivityIndicator() {
    // Removing an old spinner first keeps it to one at a time.
    removeActivityIndicator();
    activityIndicator = makeView<UIActivityIndicatorView>(CGRectMake(0, 0, 20, 20));
    activityIndicator->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleGray);
    const CGRect box = bounds();
    // In bounds of 320 by 103 the centre is at 160, 51.5.
    activityIndicator->setCenter(CGPointMake(box.size.width / 2, box.size.height / 2));
    addSubview(activityIndicator);
    activityIndicator->startAnimating();
}

void MGAsynImageView::removeActivityIndicator() {
    if (!activityIndicator)
        return;
    activityIndicator->stopAnimating();
    activityIndicator->removeFromSuperview();
    activityIndicator = nullptr;
}
