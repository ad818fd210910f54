#pragma once
// What recommending the product needs besides its screens: the shared
// texts and links, the hosts the share features talk to, and the
// application credentials.
//
// The hosts are keys of the app bundle's Info.plist, each falling back to
// the product's own address: "VelqoShortURLHost" (host[:port] of the
// URL-shortening service, plain HTTP), "VelqoTwitterAPIURL" (scheme and
// host of the Twitter interfaces) and "VelqoFacebookDialogURL" (scheme and
// host of the Facebook dialogs). The credentials are build settings (CMake
// cache variables), empty unless the build gives them; they are never
// logged. Main thread only.

#include <string>

#include "runtime/Ref.h"
#include "uikit/UIImage.h"

class ShareSettings {
public:
    static std::string shareText();
    static std::string shareLink();
    static std::string alternativeLink();
    static std::string iconURL();
    // The bundle's "icon.png"; null when it is missing.
    static Ref<UIImage> shareImage();

    static std::string shortURLHost();
    static std::string twitterAPIURL();
    static std::string facebookDialogURL();

    static std::string twitterConsumerKey();
    static std::string twitterConsumerSecret();
    static std::string facebookAppId();
    static std::string weiboAppKey();
    static std::string weiboAppSecret();
    static std::string analyticsKey();

    // Hands the hosts and credentials to the Twitter client, the Facebook
    // client and the Sina Weibo component; the app delegate does it at launch.
    static void apply();

    // Tests give dummies in place of the build's credentials.
    struct Credentials {
        std::string twitterConsumerKey, twitterConsumerSecret, facebookAppId, weiboAppKey, weiboAppSecret,
            analyticsKey;
    };
    static void setCredentialsForTesting(const Credentials& credentials);
};
