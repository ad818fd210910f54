#pragma once
// What asks a person something on screen: alerts (with their text field),
// action sheets, modal view controllers (pickers, cards, composers, forms)
// and callout bubbles, read from the platform's lists, the controllers and
// the view tree, and answered the way a finger would.
//
// An alert stands above any sheet (alerts have a window of their own, over
// the app's), and a newer one above an older one; sheets stand above the
// modal controllers, the one presented last on top; callouts sit in the
// app's own views, under all of them. A modal controller is read through
// the controller it shows (the top of a navigation controller): its title,
// its navigation item's buttons (left, then right) and the rows of the
// first table in its view, as the rows' accessibility text tells them; one
// that draws its own choices (a picker of pictures) shows, in their place,
// the buttons in its view and, as rows, the other views in it that take
// touches and tell a label, and a tap or pick touches them. A help bubble
// (a view of the runtime class named kBubbleClass, found by name as a host
// finds a class it does not link) is shown with its text; a touch anywhere
// takes it away.

#include <cstddef>
#include <string>
#include <vector>

class UITextField;
class UIView;
class UIViewController;

class ScreenPrompts {
public:
    static constexpr const char* kBubbleClass = "UIBubbleView";

    struct Prompt {
        enum class Kind { kAlert, kSheet, kModal, kCallout, kBubble };
        Kind kind = Kind::kAlert;
        std::string title;
        std::string message;  // a callout's subtitle
        // In button-index order, the index tap:N and tapTopmost take.
        std::vector<std::string> buttons;
        // An alert's text field: its text, or its placeholder while empty.
        bool hasField = false;
        std::string field;
        std::string placeholder;
        // What a sheet shows of work under way: "42%" for its progress bar,
        // "busy" for a turning spinner without one; empty for neither.
        std::string progress;
        // A modal controller's rows, the index pick:N and pickRow take;
        // each row's texts joined by " | ".
        std::vector<std::string> rows;
    };

    // Everything on show: the alerts oldest first, then the sheets oldest
    // first, then the callouts and bubbles in the root's tree, back to front.
    static std::vector<Prompt> visible(UIView* root);
    // How many alerts, sheets and modal controllers are on show over the
    // root (alerts and sheets anywhere).
    static std::size_t questionCount(UIView* root = nullptr);
    // Taps button N of the top-most alert, sheet or modal controller; false
    // (and nothing tapped) when there is none or it has no such button.
    [[nodiscard]] static bool tapTopmost(long buttonIndex, UIView* root = nullptr);
    // Taps row N of the top-most question when it is a modal controller
    // with rows; false when there is none or no such row.
    [[nodiscard]] static bool pickRow(long rowIndex, UIView* root);
    // The top-most question's text field, when it is an alert that has one.
    static UITextField* topmostField();
    // Types the text into the top-most alert's text field (editing begins
    // first); false when there is no such field or it refuses the text.
    [[nodiscard]] static bool typeText(const std::string& text);
    // Taps the button of the front-most callout in the root's tree; false
    // when no callout with a button is on show.
    [[nodiscard]] static bool tapCallout(UIView* root);

    static const char* kindName(Prompt::Kind kind);

    // Modal controllers of these classes (found by name, subclasses
    // included) are screens of the app shown full screen, not questions:
    // they are not listed or answered, and keys reach the host
    // under them; what they present in turn is a question again. Set once
    // by the host.
    static void setScreenClasses(std::vector<std::string> classNames);
    static bool isScreenOfTheApp(const UIViewController* controller);
};
