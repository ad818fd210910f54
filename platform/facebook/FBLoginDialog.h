#pragma once
// The Facebook client's in-app login dialog, as the programs show it (the
// Facebook::LoginDialog they install): a modal controller over the key
// window's root controller with the login page's host, Cancel and Log In.
//
// Log In loads the login page from the dialog host over HTTP, as the
// dialog's web view would, and finishes with the "fbconnect://" address the
// host redirects to once the person is logged in; a page that does not
// redirect there, or a failed load, finishes as a failed login. Cancel
// finishes with the empty address (closed). The redirect, which carries the
// token, is never logged. Main thread; the page loads on a worker thread.

#include <functional>
#include <string>

#include "uikit/ModalListController.h"

class FBLoginDialog : public ModalListController {
    OBJECT_CLASS(FBLoginDialog, ModalListController)
public:
    using Finish = std::function<void(const std::string& redirectURL)>;

    static void show(const std::string& dialogURL, Finish finish);

    void logIn();
    void cancel();

    void cancelPressed() override { cancel(); }
    void actionPressed() override { logIn(); }
    std::vector<std::string> rows() const override;

private:
    void done(const std::string& redirectURL);

    std::string url;
    Finish finish;
    bool loading = false;
};
