#pragma once
// The About page's share sheet "Share via..": Facebook (a wall post through
// FacebookPost), Twitter (a status through VelqoTwitter, after its PIN
// login) and Email (an HTML mail in the system's mail composer). Every
// sheet and screen is presented from the controller given at creation.
// Main thread only.

#include <optional>
#include <string>

#include "VelqoTwitter.h"
#include "messageui/MFMailComposeViewController.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIViewController.h"

class ShareController : public Object,
                        public UIActionSheetDelegate,
                        public MFMailComposeViewControllerDelegate,
                        public VelqoTwitterDelegate {
    OBJECT_CLASS(ShareController, Object)
public:
    ShareController* initWithViewController(UIViewController* controller);
    void dealloc() override;
    void share();

    void showViewcontroller(VelqoTwitter* twitter, UIViewController* controller) override;
    void twitterLoggedIn(VelqoTwitter* twitter, const std::optional<NSError>& error) override;
    void twitterFailedWithError(VelqoTwitter* twitter, const NSError& error) override;
    void twitterMessagePosted(VelqoTwitter* twitter) override;
    void mailComposeController(MFMailComposeViewController* controller, MFMailComposeResult result,
                               const std::string& error) override;
    void didDismissWithButtonIndex(UIActionSheet* sheet, long buttonIndex) override;

    UIViewController* viewController() const { return _viewController.get(); }
    void setViewController(UIViewController* value) { _viewController = value; }
    VelqoTwitter* twitter() const { return _twitter.get(); }

private:
    // The presenting screen owns this controller, so it is held weakly here.
    WeakRef<UIViewController> _viewController;
    Ref<VelqoTwitter> _twitter;
    // The screen-sized view the sheet is shown in while it is up.
    Ref<UIView> sheetView;
};
