#pragma once
// A banner picture that loads in the background behind a spinner.
//
// A loaded picture stays in a process-wide cache under its entry number for
// the rest of the process, so a row scrolled back shows it at once. Only a
// picture that decodes is kept; a failed download, and a picture longer
// than kMaximumLength, which is not downloaded, leave the spinner. A new
// load stops the download still running for this view, whether the new
// picture comes from the cache or from the network, so a late answer never
// replaces the newer picture. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "net/NSURLConnection.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIView.h"

class MGAsynImageView : public UIView {
    OBJECT_CLASS(MGAsynImageView, UIView)
public:
    static constexpr double kTimeout = 80;
    // A banner is 320 by 103 points: even uncompressed at twice that scale
    // it is about 0.5 MB.
    static constexpr long long kMaximumLength = 2 * 1024 * 1024;

    void dealloc() override;
    void loadImageFromURL(const std::string& url, long eid);
    void redraw();
    // The picture on show; null while there is none.
    Ref<UIImage> image() const;
    // "entry N, picture W×H", "entry N, loading picture", or empty before a load.
    std::string accessibilityLabel() const override;

    // The cached picture view of an entry; null when none.
    static UIImageView* cachedImageView(long eid);
    static void emptyCacheForTesting();

private:
    void didReceiveResponse(const NSHTTPURLResponse& response);
    void didReceiveData(std::string_view piece);
    void connectionDidFinishLoading(const std::optional<NSError>& error);
    void setupActivityIndicator();
    void removeActivityIndicator();
    void cancelDownload();
    void removeAllSubviews();

    std::shared_ptr<NSURLConnection::Cancellation> connection;
    std::optional<std::string> data;
    Ref<UIActivityIndicatorView> activityIndicator;
    long last_eid = -1;
    int status = 0;
};
