/*
 * Builds the mail composer's screen and settles its one answer. The setters store the recipients,
 * subject and body and call refreshLabels, which copies them into the labels loadView made, so
 * values may be set before or after the view exists. Both pairs of Cancel and Send controls end in
 * finish, which sets finished and tells the delegate once. canSendMail stands apart and reads the
 * device root's settings.
 */
#include "messageui/MFMailComposeViewController.h"

#include "foundation/DevicePaths.h"
#include "foundation/PropertyList.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

REGISTER_OBJECT_CLASS(MFMailComposeViewController)

namespace {

// loadView tags the labels with these and refreshLabels finds them again by tag, so the three must
// stay distinct.
constexpr int kToTag = 1;
constexpr int kSubjectTag = 2;
constexpr int kBodyTag = 3;

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : ", ") + part;
    return out;
}

}  // namespace

// The file is read afresh on each call. A missing file, a top value that is no dictionary, and an
// Accounts entry that is absent, no array or empty all give false.
bool MFMailComposeViewController::canSendMail() {
    std::optional<PlistValue> settings = PropertyList::readFile(DevicePaths::expandTilde(kAccountsPath));
    if (!settings || !settings->dictionary())
        return false;
    auto it = settings->dictionary()->find("Accounts");
    return it != settings->dictionary()->end() && it->second.array() && !it->second.array()->empty();
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> value) {
    recipients = std::move(value);
    refreshLabels();
}

void MFMailComposeViewController::setSubject(std::string value) {
    subjectText = std::move(value);
    refreshLabels();
}

// isHTML is only kept for isHTML(); refreshLabels shows the body text the same either way.
void MFMailComposeViewController::setMessageBody(std::string value, bool isHTML) {
    body = std::move(value);
    html = isHTML;
    refreshLabels();
}

bool MFMailComposeViewController::send() { return finish(MFMailComposeResultSent); }

bool MFMailComposeViewController::cancel() { return finish(MFMailComposeResultCancelled); }

bool MFMailComposeViewController::finish(MFMailComposeResult result) {
    if (finished)
        return false;
    // Set before the delegate is called, so a send or cancel made from inside its callback returns
    // false instead of reporting again. Without a delegate the composer still counts as finished.
    finished = true;
    // The delegate usually dismisses the composer, which may let it go.
    Ref<MFMailComposeViewController> self(this);
    if (MFMailComposeViewControllerDelegate* target = delegate.get())
        target->mailComposeController(this, result, "");
    return true;
}

void MFMailComposeViewController::loadView() {
    UIViewController::loadView();
    UIView* root = viewIfLoaded();
    if (!root)
        return;
    root->setBackgroundColor(UIColor::whiteColor());
    // A root without a width is laid out as 320 wide, which puts Send at x = 245, ending at 315.
    CGFloat width = root->bounds().size.width > 0 ? root->bounds().size.width : 320;

    auto addButton = [&](const char* title, CGRect frame, const char* identifier, bool (MFMailComposeViewController::*act)()) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        button->setFrame(frame);
        button->setTitle(title, UIControlStateNormal);
        button->setAccessibilityIdentifier(identifier);
        // The button belongs to the composer's own view, so its handler holds the composer weakly;
        // a strong reference would keep both alive in a ring.
        WeakRef<MFMailComposeViewController> weakSelf(this);
        button->addTarget(
            this,
            [weakSelf, act](UIControl&) {
                if (MFMailComposeViewController* self = weakSelf.get())
                    (void)(self->*act)();
            },
            UIControlEventTouchUpInside);
        root->addSubview(button);
    };
    addButton("Cancel", CGRectMake(5, 5, 70, 32), "mail-cancel", &MFMailComposeViewController::cancel);
    addButton("Send", CGRectMake(width - 75, 5, 70, 32), "mail-send", &MFMailComposeViewController::send);
    // The same two answers as the navigation item's buttons, where the front ends look for them.
    WeakRef<MFMailComposeViewController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (MFMailComposeViewController* self = weakSelf.get())
                (void)self->cancel();
        }));
    navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>("Send", UIBarButtonItemStyleDone, this, [weakSelf](UIBarButtonItem&) {
            if (MFMailComposeViewController* self = weakSelf.get())
                (void)self->send();
        }));

    // The labels start at y = 44, 76 and 108, below buttons that end at 37; only the body is 200
    // high with no line limit (0).
    CGFloat y = 44;
    for (int tag : {kToTag, kSubjectTag, kBodyTag}) {
        Ref<UILabel> label = makeView<UILabel>(CGRectMake(5, y, width - 10, tag == kBodyTag ? 200 : 30));
        label->setTag(tag);
        label->setNumberOfLines(tag == kBodyTag ? 0 : 1);
        root->addSubview(label);
        y += 32;
    }
    refreshLabels();
}

void MFMailComposeViewController::refreshLabels() {
    UIView* root = viewIfLoaded();
    if (!root)
        return;
    auto set = [&](int tag, const std::string& text) {
        if (auto* label = dynamic_cast<UILabel*>(root->viewWithTag(tag).get()))
            label->setText(text);
    };
    set(kToTag, "To: " + joined(recipients));
    set(kSubjectTag, "Subject: " + subjectText);
    set(kBodyTag, body);
}
