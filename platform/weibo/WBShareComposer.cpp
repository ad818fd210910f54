/*
 * Keeps the application key pair and the list of recorded posts for the whole process, and runs
 * one share from compose box to outcome. shareText builds and presents the box over the root
 * controller. didFinish then turns the person's choice into a recorded post or an error, takes the
 * box away and tells the delegate. The key pair is looked at only in didFinish, so a box can be
 * shown before setAppKey is called.
 */
#include "weibo/WBShareComposer.h"

#include <mutex>

#include "foundation/NSLog.h"
#include "uikit/UIWindow.h"

namespace {

// Both strings change under one lock, so a check never sees the key of one call with the secret of
// another.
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

std::vector<WBShareComposer::Post>& posts() {
    static std::vector<WBShareComposer::Post> list;
    return list;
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
    // The box is fully filled in before it is presented; if its initialisation fails, nothing has
    // been shown.
    Ref<WBShareComposer> box = make<WBShareComposer>();
    if (!box->initWithTitle("Sina Weibo", "Post"))
        return nullptr;
    box->delegate = delegate;
    (void)box->setInitialText(text);
    (void)box->addImage(std::move(image));
    root->presentModalViewController(box, true);
    return box;
}

std::vector<WBShareComposer::Post> WBShareComposer::recordedPosts() { return posts(); }

void WBShareComposer::resetRecorded() { posts().clear(); }

// Cancelling is tested first, so it reports "cancelled" even with no key set.
void WBShareComposer::didFinish(bool posted) {
    std::optional<NSError> error;
    if (!posted)
        error = NSError{"cancelled", 1, {}};
    else if (!configured())
        error = NSError{"no application key", 2, {}};
    if (error) {
        NSLog("Sina Weibo: share not posted (%s)", error->domain.c_str());
    } else {
        Post post{initialText(), {}};
        // Sizes are cut to whole units: 57.6 by 40 becomes "57x40".
        for (const Ref<UIImage>& image : images())
            post.images.push_back(std::to_string(static_cast<int>(image->size().width)) + "x" +
                                  std::to_string(static_cast<int>(image->size().height)));
        std::string pictures;
        for (const std::string& size : post.images)
            pictures += " and a picture " + size;
        NSLog("Sina Weibo: posted \"%s\"%s", post.text.c_str(), pictures.c_str());
        posts().push_back(std::move(post));
    }
    // The post is already recorded and dismissal has been asked for when the delegate hears of it;
    // a delegate that has gone is skipped.
    dismissModalViewControllerAnimated(true);
    if (WBShareComposerDelegate* target = delegate.get()) {
        if (error)
            target->weiboShareDidFail(this, *error);
        else
            target->weiboShareDidSucceed(this);
    }
}
