#pragma once
// The Social framework's compose sheet (system version 6 and later).
//
// A service is available when the device has an account of it: the
// accounts file of the device root (ACAccountStore::kAccountsPath) holds,
// under the service's entry ("Facebook", "Twitter", "SinaWeibo"), a
// non-empty "Accounts" list. Below system version 6 the framework is not
// there: no service is available and no sheet is made. The completion
// handler runs on the main thread when the person answers.

#include <functional>
#include <string>

#include "social/ComposeSheetController.h"

inline constexpr const char* SLServiceTypeFacebook = "com.apple.social.facebook";
inline constexpr const char* SLServiceTypeTwitter = "com.apple.social.twitter";
inline constexpr const char* SLServiceTypeSinaWeibo = "com.apple.social.sinaweibo";

enum SLComposeViewControllerResult {
    SLComposeViewControllerResultCancelled = 0,
    SLComposeViewControllerResultDone = 1,
};

class SLComposeViewController : public ComposeSheetController {
    OBJECT_CLASS(SLComposeViewController, ComposeSheetController)
public:
    using CompletionHandler = std::function<void(SLComposeViewControllerResult result)>;

    static bool isAvailableForServiceType(const std::string& serviceType);
    // Null below system version 6 and for a service type the framework does not know.
    static Ref<SLComposeViewController> composeViewControllerForServiceType(const std::string& serviceType);

    const std::string& serviceType() const { return service; }
    void setCompletionHandler(CompletionHandler handler) { completion = std::move(handler); }

protected:
    void didFinish(bool posted) override;

private:
    std::string service;
    CompletionHandler completion;
};
