#pragma once
// Publishes one recommendation on the user's Facebook wall: logs in through
// the Facebook client's in-app dialog when the client holds no valid login,
// then opens the client's "stream.publish" dialog with the post as its
// attachment.
//
// The token and its expiry are kept in the keychain (CredentialStore items
// "fb_accessToken" and "fb_expirationDate", the expiry as seconds since
// 1970), so a later post within the token's life needs no login. A login
// that fails or is cancelled empties them. Every post object stays alive
// for the rest of the process as its client's delegate. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "facebook/Facebook.h"

class FacebookPost : public Object, public FBSessionDelegate, public FBDialogDelegate {
    OBJECT_CLASS(FacebookPost, Object)
public:
    static constexpr const char* kTokenItem = "fb_accessToken";
    static constexpr const char* kExpiryItem = "fb_expirationDate";
    static constexpr uint32_t kNone = 0xffffffffu;
    static constexpr uint32_t kWallPost = 1;

    using Text = std::optional<std::string>;

    // A new post object, kept for the rest of the process.
    static FacebookPost* create();

    FacebookPost* init();
    void dealloc() override;
    void readAccessTokenFromCache();
    void writeAccessTokenToCache();
    void resetAccessTokenCache();
    void reset();
    void postToWall(Text title, Text subTitle, Text titleLink, Text imageUrl, Text imageLink, Text description,
                    Text alternateTitle, Text alternateLink);
    void startPostToWall();

    void fbDidLogin() override;
    void fbDidNotLogin(bool cancelled) override;
    void fbDidLogout() override;

    Facebook* facebook() const { return _facebook.get(); }
    uint32_t waitingCommand() const { return _waitingCommand; }

    // Lets go of every post object kept so far (tests).
    static void releaseAllForTesting();

private:
    Ref<Facebook> _facebook;
    Text _title, _subTitle, _titleLink, _imageUrl, _imageLink, _description, _alternateTitle, _alternateLink;
    uint32_t _waitingCommand = kNone;
};
