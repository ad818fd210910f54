#pragma once
// The Facebook client: a session (access token and expiry, permissions),
// its login and logout, and its Graph and REST requests.
//
// The hosts are settings (setGraphURL, setRestURL, setDialogURL: scheme and
// host, for example "https://graph.facebook.com"). A request made while the
// session is valid carries the token as the "access_token" parameter, and
// every request asks for "format" "json".
//
// Login: `authorize:` is a runtime method of the class, so an app may
// replace it for every session. The client's own version tries the Facebook
// app and the browser first; neither exists here, so every login ends in the
// in-app web dialog: the dialog URL is handed to the login dialog installed
// with setLoginDialog (the app's front end, or a test), which finishes with
// the URL the login page redirected to ("fbconnect://success#access_token=
// ...&expires_in=..." or one with "error_reason=user_denied" / "error=...";
// an empty URL means the dialog was closed). expires_in 0 or missing is an
// offline token: it never expires. Without a login dialog a login fails at
// once. Renewing tokens on its own is not done by this client.
//
// Dialogs (`dialog`) are FBDialog's, shown over the key window.
//
// Session notices reach the delegate on the main run loop; the delegate is
// held weakly and must adopt FBSessionDelegate.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "facebook/FBDialog.h"
#include "facebook/FBRequest.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class FBSessionDelegate {
public:
    virtual ~FBSessionDelegate() = default;
    virtual void fbDidLogin() {}
    virtual void fbDidNotLogin(bool cancelled) {}
    virtual void fbDidExtendToken(const std::string& accessToken, double expiresAt) {}
    virtual void fbDidLogout() {}
    virtual void fbSessionInvalidated() {}
};

class Facebook : public Object {
    OBJECT_CLASS_WITH_METHODS(Facebook, Object)
public:
    // The expiry of a token that does not expire (year 4001).
    static constexpr double kDistantFuture = 64092211200.0;

    Facebook(std::string appId, Object* sessionDelegate);

    static void setGraphURL(const std::string& url);
    static void setRestURL(const std::string& url);
    static void setDialogURL(const std::string& url);
    static std::string graphURL();

    using LoginDialog = std::function<void(const std::string& dialogURL, std::function<void(const std::string&)> finish)>;
    static void setLoginDialog(LoginDialog dialog);

    const std::string& appId() const { return applicationId; }
    const std::optional<std::string>& accessToken() const { return token; }
    void setAccessToken(std::optional<std::string> value) { token = std::move(value); }
    const std::optional<double>& expirationDate() const { return expiry; }
    void setExpirationDate(std::optional<double> value) { expiry = value; }
    bool isSessionValid() const;
    const std::vector<std::string>& permissions() const { return permissionList; }
    void setPermissions(std::vector<std::string> list) { permissionList = std::move(list); }

    // Sends "authorize:" through the runtime, so a replacement runs.
    void authorize(const std::vector<std::string>& permissions);
    // The client's login entry with its two switches.
    void authorizeWithFBAppAuth(bool tryFBAppAuth, bool trySafariAuth);
    void logout();

    // Each makes the request, starts it and returns it.
    Ref<FBRequest> requestWithParams(FBRequest::Parameters params, Object* delegate);
    Ref<FBRequest> requestWithMethodName(const std::string& methodName, FBRequest::Parameters params,
                                         const std::string& httpMethod, Object* delegate);
    Ref<FBRequest> requestWithGraphPath(const std::string& graphPath, Object* delegate);
    Ref<FBRequest> requestWithGraphPath(const std::string& graphPath, FBRequest::Parameters params, Object* delegate);
    Ref<FBRequest> requestWithGraphPath(const std::string& graphPath, FBRequest::Parameters params,
                                        const std::string& httpMethod, Object* delegate);

    // Opens the dialog for the method ("stream.publish") with the parameters.
    Ref<FBDialog> dialog(const std::string& action, FBDialog::Parameters params,
                         WeakProtocol<FBDialogDelegate> dialogDelegate);

private:
    static void registerMethods(Class& cls);
    void finishLogin(const std::string& redirectURL);
    FBSessionDelegate* sessionDelegate() const;
    Ref<FBRequest> openURL(const std::string& url, FBRequest::Parameters params, const std::string& httpMethod,
                           Object* delegate);

    std::string applicationId;
    WeakRef<Object> delegate;
    std::optional<std::string> token;
    std::optional<double> expiry;
    std::vector<std::string> permissionList;
};
