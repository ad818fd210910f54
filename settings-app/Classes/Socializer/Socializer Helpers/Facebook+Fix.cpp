/*
 * Swaps one method of the Facebook session class, once per process; the new body sets the
 * permissions first, then starts the login.
 */
#include "Facebook+Fix.h"

#include <mutex>
#include <string>
#include <vector>

#include "facebook/Facebook.h"

void installFacebookFix() {
    static std::once_flag once;
    std::call_once(once, [] {
        Facebook::staticClass().replaceMethod(
            "authorize:", IMP::of([](Object* self, std::vector<std::string> permissions) {
                auto* session = dynamic_cast<Facebook*>(self);
                // Receivers that are not Facebook sessions are ignored.
                if (!session)
                    return;
                session->setPermissions(std::move(permissions));
                session->authorizeWithFBAppAuth(false, false);
            }));
    });
}
