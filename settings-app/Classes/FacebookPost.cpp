/*
 * Holds the texts of one wall post while a login may be pending, then sends them to the Facebook
 * client's publishing dialog. postToWall stores the texts and either opens the dialog at once or
 * starts a login; fbDidLogin then carries on from the stored texts. _waitingCommand tells that
 * callback whether a post is waiting. Token and expiry are loaded into the client in init and
 * written back after a login.
 */
#include "FacebookPost.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "CredentialStore.h"
#include "ShareSettings.h"
#include "Shared.h"
#include "foundation/NSLog.h"

namespace {

// Owns the posts, since create hands out a plain pointer; clearing this list can end the life of a
// post that nobody else holds.
std::vector<Ref<FacebookPost>>& keptPosts() {
    static std::vector<Ref<FacebookPost>> posts;
    return posts;
}

}  // namespace

FacebookPost* FacebookPost::create() {
    Ref<FacebookPost> post = make<FacebookPost>();
    if (!post->init())
        return nullptr;
    keptPosts().push_back(post);
    return post.get();
}

void FacebookPost::releaseAllForTesting() { keptPosts().clear(); }

FacebookPost* FacebookPost::init() {
    // The client gets this post as its delegate and must exist before the cache is read, because
    // the token and expiry are put straight into it.
    _facebook = make<Facebook>(ShareSettings::facebookAppId(), this);
    readAccessTokenFromCache();
    return this;
}

void FacebookPost::dealloc() {
    _facebook = nullptr;
    reset();
    Object::dealloc();
}

void FacebookPost::readAccessTokenFromCache() {
    _facebook->setAccessToken(CredentialStore::read(kTokenItem));
    std::optional<std::string> expiry = CredentialStore::read(kExpiryItem);
    std::optional<double> seconds;
    if (expiry) {
        char* end = nullptr;
        const double value = std::strtod(expiry->c_str(), &end);
        // strtod leaves end at the start when it finds no number; the expiry then stays absent
        // instead of becoming 0, which would be a date in 1970.
        if (end != expiry->c_str())
            seconds = value;
    }
    _facebook->setExpirationDate(seconds);
}

void FacebookPost::writeAccessTokenToCache() {
    const std::optional<std::string>& token = _facebook->accessToken();
    const std::optional<double>& expiry = _facebook->expirationDate();
    // Token and expiry count only as a pair: when either is absent, both stored items are removed.
    if (!token || !expiry) {
        resetAccessTokenCache();
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", *expiry);
    // The expiry is not written once storing the token has failed.
    if (!CredentialStore::write(kTokenItem, *token) || !CredentialStore::write(kExpiryItem, text))
        NSLog("Cannot keep the Facebook login");
}

void FacebookPost::resetAccessTokenCache() {
    CredentialStore::remove(kTokenItem);
    CredentialStore::remove(kExpiryItem);
}

void FacebookPost::reset() {
    _waitingCommand = kNone;
    _title = _subTitle = _titleLink = _imageUrl = _imageLink = _description = _alternateTitle = _alternateLink =
        std::nullopt;
}

void FacebookPost::postToWall(Text title, Text subTitle, Text titleLink, Text imageUrl, Text imageLink,
                              Text description, Text alternateTitle, Text alternateLink) {
    // Texts and command of an earlier post are cleared before the new ones move in.
    reset();
    _title = std::move(title);
    _subTitle = std::move(subTitle);
    _titleLink = std::move(titleLink);
    _imageUrl = std::move(imageUrl);
    _imageLink = std::move(imageLink);
    _description = std::move(description);
    _alternateTitle = std::move(alternateTitle);
    _alternateLink = std::move(alternateLink);
    // Set before authorize, because fbDidLogin opens the dialog only when it finds this command.
    _waitingCommand = kWallPost;
    if (_facebook->isSessionValid())
        startPostToWall();
    else
        _facebook->authorize({"publish_stream", "read_stream"});
}

void FacebookPost::startPostToWall() {
    // An absent value is written as the empty text, never left out of the middle of an object.
    auto text = [](const Text& value) { return value.value_or(""); };
    // The ordered JSON type keeps the keys in the order written here. dump throws on text that is
    // not UTF-8, so the texts must be UTF-8.
    nlohmann::ordered_json attachment = {{"name", text(_title)},
                                         {"caption", text(_subTitle)},
                                         {"href", text(_titleLink)},
                                         {"description", text(_description)}};
    // The image link matters only together with an image URL; the media value is a list holding
    // one object.
    if (_imageUrl)
        attachment["media"] = nlohmann::ordered_json::array(
            {{{"type", "image"}, {"src", *_imageUrl}, {"href", text(_imageLink)}}});
    FBDialog::Parameters params{{"api_key", _facebook->appId()},
                                {"user_message_prompt", L("Enter custom message:")},
                                {"attachment", attachment.dump()}};
    // An alternate title without a link is not sent, while a link without a title goes out with an
    // empty text.
    if (_alternateLink)
        params["action_links"] =
            nlohmann::ordered_json::array({{{"text", text(_alternateTitle)}, {"href", *_alternateLink}}}).dump();
    (void)_facebook->dialog("stream.publish", std::move(params), this);
}

void FacebookPost::fbDidLogin() {
    writeAccessTokenToCache();
    if (_waitingCommand == kWallPost)
        startPostToWall();
}

void FacebookPost::fbDidNotLogin(bool cancelled) {
    // The waiting post is dropped as well, so a later login does not open its dialog.
    reset();
    resetAccessTokenCache();
    // A user who cancelled gets no error notice.
    if (!cancelled)
        Shared::notify(L("Facebook"), L("Error occurred while trying to Login to Facebook.\nPlease check your internet connection !"));
}

void FacebookPost::fbDidLogout() { fbDidNotLogin(false); }
