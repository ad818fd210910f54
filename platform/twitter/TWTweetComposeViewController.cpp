#include "twitter/TWTweetComposeViewController.h"

#include "uikit/UIDevice.h"

bool TWTweetComposeViewController::isClassPresent() {
    return UIDevice::currentDevice()->systemVersionValue() >= 5.0;
}

TWTweetComposeViewController* TWTweetComposeViewController::init() {
    return initWithTitle("Tweet", "Send") ? this : nullptr;
}

void TWTweetComposeViewController::didFinish(bool posted) {
    if (completion)
        completion(posted ? TWTweetComposeViewControllerResultDone : TWTweetComposeViewControllerResultCancelled);
}
