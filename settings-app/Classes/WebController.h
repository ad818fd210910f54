#pragma once
// A screen that shows one local HTML file in a full-screen web view, with a
// spinner while the page loads and a "Share" button in its navigation bar.
// The page starts loading when the screen is made. A page that cannot be
// loaded only stops the spinner.

#include <string>

#include "ShareController.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWebView.h"

class WebController : public UIViewController, public UIWebViewDelegate {
    OBJECT_CLASS(WebController, UIViewController)
public:
    WebController* initWithFile(const std::string& path, const std::string& title);
    void dealloc() override;
    void loadView() override;
    void doShare();
    void startActivityIndicator();
    void stopActivityIndicator();
    void webViewDidStartLoad(UIWebView*) override;
    void webViewDidFinishLoad(UIWebView*) override;
    void didFailLoadWithError(UIWebView*, const std::string& error) override;

    UIWebView* webView() const { return web.get(); }
    void setWebView(Ref<UIWebView> value) { web = std::move(value); }
    UIActivityIndicatorView* activityIndicator() const { return spinner.get(); }
    // Made at the first Share press and kept.
    ShareController* shareController() const { return sharer.get(); }

private:
    Ref<UIWebView> web;
    Ref<UIActivityIndicatorView> spinner;
    Ref<ShareController> sharer;
};
