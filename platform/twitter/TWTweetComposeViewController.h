#pragma once
// The Twitter framework's tweet sheet (system version 5 and later; below
// that the class is not there, which isClassPresent answers). The
// completion handler runs on the main thread when the person answers.

#include <functional>

#include "social/ComposeSheetController.h"

enum TWTweetComposeViewControllerResult {
    TWTweetComposeViewControllerResultCancelled = 0,
    TWTweetComposeViewControllerResultDone = 1,
};

class TWTweetComposeViewController : public ComposeSheetController {
    OBJECT_CLASS(TWTweetComposeViewController, ComposeSheetController)
public:
    using CompletionHandler = std::function<void(TWTweetComposeViewControllerResult result)>;

    // The run-time lookup of the class by its name.
    static bool isClassPresent();

    TWTweetComposeViewController* init() override;
    void setCompletionHandler(CompletionHandler handler) { completion = std::move(handler); }

protected:
    void didFinish(bool posted) override;

private:
    CompletionHandler completion;
};
