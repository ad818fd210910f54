#include "weibo/WBShareComposer.h"

#include <mutex>

#include "foundation/NSLog.h"
#include "uikit/UIWindow.h"

namespace {

struct Keys {
    std::mutex mutex;
    std::string key, secret;
};

Keys& keys() {
    static Keys k;
    return k;
}

bool configured() {
    std::lock_guard lock(keys().mutex);
    return !keys().key.empty() && !keys().secret.empty();
}

}  // namespace

void WBShareComposer::setAppKey(const std::string& appKey, const std::string& appSecret) {
    std::lock_guard lock(keys().mutex);
    keys().key = appKey;
    keys().secret = appSecret;
}

Ref<WBShareComposer> WBShareComposer::shareText(const std::string& text, Ref<UIImage> image,
                                                WeakProtocol<WBShareComposerDelegate> delegate) {
    UIWindow* window = UIWindow::keyWindow();
    UIViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) {
        NSLog("Sina Weibo: no window to show the share box in");
        return nullptr;
    }
    Ref<WBShareComposer> box = make<WBShareComposer>();
    if (!box->initWithTitle("Sina Weibo", "Post"))
        return nullptr;
    box->delegate = delegate;
    (void)box->setInitialText(text);
    (void)box->addImage(std::move(image));
    root->presentModalViewController(box, true);
    return box;
}

void WBShareComposer::didFinish(bool posted) {
    std::optional<NSError> error;
    if (!posted)
        error = NSError{"cancelled", 1, {}};
    else if (!configured())
        error = NSError{"no application key", 2, {}};
    if (error)
        NSLog("Sina Weibo: share not posted (%s)", error->domain.c_str());
    dismissModalViewControllerAnimated(true);
    if (WBShareComposerDelegate* target = delegate.get()) {
        if (error)
            target->weiboShareDidFail(this, *error);
        else
            target->weiboShareDidSucceed(this);
    }
}
