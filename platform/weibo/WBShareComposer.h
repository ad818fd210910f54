#pragma once
// The Sina Weibo sharing component: its own compose box, presented over the
// key window's root controller with the text and the image it was given,
// in which the person logs in to Sina Weibo and posts.
//
// Nothing is sent from this machine. Post, when the component was
// configured with an application key and secret, records what was posted
// (recordedPosts, and a line in the log: "Sina Weibo: posted ...") and
// reports success to the delegate; without them it reports a failure ("no
// application key") and records nothing. Cancel reports a failure
// ("cancelled"). The box takes itself away after either. The delegate is
// held weakly; main thread only. The secret is never logged.

#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "runtime/WeakProtocol.h"
#include "social/ComposeSheetController.h"

class WBShareComposer;

class WBShareComposerDelegate {
public:
    virtual ~WBShareComposerDelegate() = default;
    virtual void weiboShareDidSucceed(WBShareComposer* composer) = 0;
    virtual void weiboShareDidFail(WBShareComposer* composer, const NSError& error) = 0;
};

class WBShareComposer : public ComposeSheetController {
    OBJECT_CLASS(WBShareComposer, ComposeSheetController)
public:
    static void setAppKey(const std::string& appKey, const std::string& appSecret);

    // A post made on this machine: its text and its pictures' sizes ("57x57").
    struct Post {
        std::string text;
        std::vector<std::string> images;
        bool operator==(const Post&) const = default;
    };
    // The posts, oldest first.
    static std::vector<Post> recordedPosts();
    static void resetRecorded();

    // Makes the box, shows it and answers it; null when there is no window to show it in.
    static Ref<WBShareComposer> shareText(const std::string& text, Ref<UIImage> image,
                                          WeakProtocol<WBShareComposerDelegate> delegate);

protected:
    void didFinish(bool posted) override;

private:
    WeakProtocol<WBShareComposerDelegate> delegate;
};
