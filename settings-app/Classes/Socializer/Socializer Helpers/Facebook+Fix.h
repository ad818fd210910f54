#pragma once
// Every Facebook login of the app runs in the in-app web dialog: installs a
// replacement of the session's "authorize:" that sets the permissions and
// starts the login with neither the Facebook app nor the browser. Installing
// twice changes nothing more.

void installFacebookFix();
