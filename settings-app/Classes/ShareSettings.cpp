/*
 * Supplies the texts, links, hosts and credentials of the share features. A host comes from the
 * bundle's Info.plist through bundleSetting(), with a built-in fallback; a credential comes from
 * the test set if one was given, otherwise from a build macro. apply() pushes the Twitter and
 * Facebook hosts and the Weibo key pair into their clients, while the other values are read
 * through the getters.
 */
#include "ShareSettings.h"

#include <optional>

#include "SettingsTable.h"
#include "Shared.h"
#include "facebook/Facebook.h"
#include "foundation/NSBundle.h"
#include "twitter/TwitterOAuthEngine.h"
#include "weibo/WBShareComposer.h"

// Build settings; empty unless the build gives them.
#ifndef VELQO_TWITTER_CONSUMER_KEY
#define VELQO_TWITTER_CONSUMER_KEY ""
#endif
#ifndef VELQO_TWITTER_CONSUMER_SECRET
#define VELQO_TWITTER_CONSUMER_SECRET ""
#endif
#ifndef VELQO_FACEBOOK_APP_ID
#define VELQO_FACEBOOK_APP_ID ""
#endif
#ifndef VELQO_WEIBO_APP_KEY
#define VELQO_WEIBO_APP_KEY ""
#endif
#ifndef VELQO_WEIBO_APP_SECRET
#define VELQO_WEIBO_APP_SECRET ""
#endif
#ifndef VELQO_ANALYTICS_KEY
#define VELQO_ANALYTICS_KEY ""
#endif

namespace {

// Holds nothing until setCredentialsForTesting() assigns it. It is returned by reference so that
// the setter and the getters work on the same static object.
std::optional<ShareSettings::Credentials>& testCredentials() {
    static std::optional<ShareSettings::Credentials> credentials;
    return credentials;
}

std::string bundleSetting(const char* key, const char* fallback) {
    NSBundle* bundle = NSBundle::mainBundle();
    if (bundle) {
        // A missing key, a value that is not text and an empty text all end at the fallback, so an
        // empty entry cannot blank out a host.
        auto it = bundle->infoDictionary().find(key);
        if (it != bundle->infoDictionary().end())
            if (const std::string* text = it->second.string(); text && !text->empty())
                return *text;
    }
    return fallback;
}

}  // namespace

std::string ShareSettings::shareText() {
    return Shared::localizeString("I Like Velqo Dialer for iPhone (from Cydia !)");
}

std::string ShareSettings::shareLink() { return "http://www.velqo.com/dialer"; }

std::string ShareSettings::alternativeLink() { return "http://velqo.com/dialer"; }

std::string ShareSettings::iconURL() { return "http://apt.velqo.com/icon/com.velqo.dialer.png"; }

Ref<UIImage> ShareSettings::shareImage() { return SettingsTable::bundleImage("icon.png"); }

std::string ShareSettings::shortURLHost() { return bundleSetting("VelqoShortURLHost", "velqo.com"); }

std::string ShareSettings::twitterAPIURL() { return bundleSetting("VelqoTwitterAPIURL", "https://api.twitter.com"); }

std::string ShareSettings::facebookDialogURL() {
    return bundleSetting("VelqoFacebookDialogURL", "https://m.facebook.com");
}

std::string ShareSettings::twitterConsumerKey() {
    // A test set replaces the build values as a whole: a field left empty there is returned empty,
    // not filled from the macro. The other credential getters work the same way.
    return testCredentials() ? testCredentials()->twitterConsumerKey : VELQO_TWITTER_CONSUMER_KEY;
}

std::string ShareSettings::twitterConsumerSecret() {
    return testCredentials() ? testCredentials()->twitterConsumerSecret : VELQO_TWITTER_CONSUMER_SECRET;
}

std::string ShareSettings::facebookAppId() {
    return testCredentials() ? testCredentials()->facebookAppId : VELQO_FACEBOOK_APP_ID;
}

std::string ShareSettings::weiboAppKey() {
    return testCredentials() ? testCredentials()->weiboAppKey : VELQO_WEIBO_APP_KEY;
}

std::string ShareSettings::weiboAppSecret() {
    return testCredentials() ? testCredentials()->weiboAppSecret : VELQO_WEIBO_APP_SECRET;
}

std::string ShareSettings::analyticsKey() {
    return testCredentials() ? testCredentials()->analyticsKey : VELQO_ANALYTICS_KEY;
}

void ShareSettings::apply() {
    TwitterOAuthEngine::setAPIURL(twitterAPIURL());
    Facebook::setDialogURL(facebookDialogURL());
    // The values are read at the time of the call, so credentials set for a test afterwards need
    // another apply() to reach the composer.
    WBShareComposer::setAppKey(weiboAppKey(), weiboAppSecret());
}

void ShareSettings::setCredentialsForTesting(const Credentials& credentials) { testCredentials() = credentials; }
