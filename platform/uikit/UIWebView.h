#pragma once
// A web page view. This stand-in has no browser: it loads local HTML files
// ("file://" URLs naming device paths) and keeps the page's title and
// readable text (read with libxml2's HTML parser), which hosts print and
// the renderer draws as plain text, headings in bold (h1 at 20 points, h2
// at 16, the others at the body's 14, the sizes the system's pages give
// them; style sheets are not read). Other URLs fail: there is no network.
//
// A load runs on the main run loop: loadRequest returns at once, then the
// delegate hears webViewDidStartLoad and, in a later cycle, either
// webViewDidFinishLoad or didFailLoadWithError. A new load replaces one
// under way. The delegate is held weakly.

#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/UIFont.h"
#include "uikit/UIView.h"

class UIWebView;

// Every operation is optional.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void webViewDidStartLoad(UIWebView*) {}
    virtual void webViewDidFinishLoad(UIWebView*) {}
    virtual void didFailLoadWithError(UIWebView*, const std::string& error) {}
};

class UIWebView : public UIView {
    OBJECT_CLASS(UIWebView, UIView)
public:
    UIWebViewDelegate* delegate() const { return webDelegate.get(); }
    void setDelegate(WeakProtocol<UIWebViewDelegate> value) { webDelegate = value; }

    // "file://" + a device path (percent escapes decoded), or any other URL.
    void loadRequest(const std::string& url);
    bool isLoading() const { return loading; }
    // The URL of the page shown or being loaded; empty before the first load.
    const std::string& requestURL() const { return url; }

    // Of the page last loaded; empty when none loaded or the load failed.
    const std::string& pageTitle() const { return title; }
    // The body's text: blocks (paragraphs, headings, list items, line
    // breaks) on lines of their own, runs of blanks made one, scripts and
    // styles left out.
    const std::string& pageText() const { return text; }

    // The HTML's title and text as above; empty for bytes that hold no document.
    static void readHTML(const std::string& html, std::string& title, std::string& text);
    // The same, with the heading level of each line of the text (0 for none).
    static void readHTML(const std::string& html, std::string& title, std::string& text,
                         std::vector<int>& lineLevels);

    std::string accessibilityLabel() const override { return text; }
    void drawRect(CGRect rect) override;

private:
    static constexpr CGFloat kMargin = 10;
    static constexpr CGFloat kBodyFontSize = 14;
    static constexpr CGFloat kHeading1FontSize = 20;
    static constexpr CGFloat kHeading2FontSize = 16;

    void finishLoad(unsigned generation);
    static Ref<UIFont> fontForLevel(int level);

    WeakProtocol<UIWebViewDelegate> webDelegate;
    std::string url;
    std::string title;
    std::string text;
    std::vector<int> lineLevels;
    bool loading = false;
    unsigned loads = 0;
};
