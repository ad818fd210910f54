#pragma once
// What asks a person something on screen: alerts, action sheets and callout
// bubbles, read from the platform's lists and the view tree, and answered the
// way a finger would.
//
// An alert stands above any sheet (alerts have a window of their own, over
// the app's), and a newer one above an older one; callouts sit in the app's
// own views, under both. A help bubble (a view of the runtime class named
// kBubbleClass, found by name as a host finds a class it does not link) is
// shown with its text; a touch anywhere takes it away.

#include <cstddef>
#include <string>
#include <vector>

class UIView;

class ScreenPrompts {
public:
    static constexpr const char* kBubbleClass = "UIBubbleView";

    struct Prompt {
        enum class Kind { kAlert, kSheet, kCallout, kBubble };
        Kind kind = Kind::kAlert;
        std::string title;
        std::string message;  // a callout's subtitle
        // In button-index order, the index tap:N and tapTopmost take.
        std::vector<std::string> buttons;
    };

    // Everything on show: the alerts oldest first, then the sheets oldest
    // first, then the callouts and bubbles in the root's tree, back to front.
    static std::vector<Prompt> visible(UIView* root);
    // How many alerts and sheets are on show.
    static std::size_t questionCount();
    // Taps button N of the top-most alert or sheet; false (and nothing
    // tapped) when there is none or it has no such button.
    [[nodiscard]] static bool tapTopmost(long buttonIndex);
    // Taps the button of the front-most callout in the root's tree; false
    // when no callout with a button is on show.
    [[nodiscard]] static bool tapCallout(UIView* root);
    // The app is closing or the script has ended: questions still open are
    // answered with their cancel button, so the flows behind them end.
    static void cancelOpenQuestions();

    static const char* kindName(Prompt::Kind kind);
};
