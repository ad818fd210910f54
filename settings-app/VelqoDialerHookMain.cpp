// The settings app:
//     VelqoDialerHook [--root DIR] [--system-version V] [--keys "row:Search_Options toggle:One_Click_Search quit"]
//                     [--json] [--png FILE]
// installs nothing: it runs on the device root (default: ./sample-device,
// which `bash tools/run-phone.sh` builds), launches the app with its three
// tabs and runs in the terminal until q, or runs the script on the manual
// clock and prints the screen (SettingsScript.h lists the words). Leaving
// the app, by q, Ctrl-C or a closed terminal, by the word quit or at the
// end of a script, runs its exit: every screen saved, the Phone app (and
// SpringBoard) asked to restart. A question still open is not answered.
// When a change cannot be written to the preferences file, leaving says so
// in one line on stderr and the exit status is 1.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PackageUpdateSheet.h"
#include "SettingsScript.h"
#include "VelqoDialerHookAppDelegate.h"
#include "facebook/FBLoginDialog.h"
#include "facebook/Facebook.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"
#include "foundation/NSUserDefaults.h"
#include "frontend/FrontEndProgram.h"
#include "security/SecKeychain.h"
#include "uikit/UIApplication.h"
#ifdef VELQO_SOCIAL_LIBRARY
#include "Socializer.h"
#endif
// A build for the tests takes the public key from a header it generated.
#ifdef VELQO_UPDATE_KEY_HEADER
#include VELQO_UPDATE_KEY_HEADER
#endif
#ifndef VELQO_UPDATE_PUBLIC_KEY
#define VELQO_UPDATE_PUBLIC_KEY ""
#endif

namespace {

constexpr const char* kDefaultRoot = "sample-device";
constexpr const char* kBundlePath = "/Applications/VelqoDialer.app";

constexpr const char* kUsage =
    "usage: VelqoDialerHook [--root DIR] [--system-version V] [--keys \"row:Search_Options toggle:Auto_Off back quit\"]\n"
    "                       [--json] [--png FILE]\n"
    "  --root DIR   the device root (default ./sample-device; bash tools/run-phone.sh builds it, as does\n"
    "               build/default/tools/make-device --root DIR)\n"
    "  script words: row:TEXT toggle:TEXT back share tab:N move:S.R-S.R pick:N type:TEXT wait:S tap:N quit\n"
    "               (a blank in a row's text is written _); a step that finds nothing to act on (no such\n"
    "               row, button, tab or picker row on screen) ends the script with a one-line error, exit 1\n"
    "  leaving:     q, quit or a script's end saves every screen; a change the preferences file cannot\n"
    "               take is said in one line on stderr, exit 1\n"
    "  terminal: arrows focus, Enter tap (on a row with a switch: flip it), space flip the switch, b back,\n"
    "            s share, t tab, m move, digits answer, an open picker: arrows spin it, p PNG (Ctrl-P\n"
    "            while typing), q quit\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool hasRoot = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        hasRoot = hasRoot || std::strcmp(argv[i], "--root") == 0;
    }
    std::string rootOption = "--root", rootValue = kDefaultRoot;
    if (!hasRoot) {
        args.push_back(rootOption.data());
        args.push_back(rootValue.data());
    }
    FrontEndProgram program("VelqoDialerHook", static_cast<int>(args.size()), args.data(), SettingsScript());
    if (!program.isValid())
        return program.exitStatus();
    program.start();
    SettingsScript::installLog();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(kBundlePath));
    PackageUpdateSheet::setPublicKey(VELQO_UPDATE_PUBLIC_KEY);

    // The social services are created before the app starts; nothing else
    // waits for them.
#ifdef VELQO_SOCIAL_LIBRARY
    Socializer::load();
#endif
    // Credentials stay between runs, in the device root's keychain file.
    SecKeychain::useFileStore();
    // Facebook logins run in the in-app dialog, on screen.
    Facebook::setLoginDialog(FBLoginDialog::show);

    Ref<UIApplication> app = make<UIApplication>();
    UIApplication::setSharedApplication(app);
    Ref<VelqoDialerHookAppDelegate> delegate = make<VelqoDialerHookAppDelegate>();
    delegate->init();
    app->setDelegate(delegate);
    delegate->didFinishLaunchingWithOptions(app.get());

    SettingsScript host(*app, *delegate);
    int status = program.run(host);
    host.quit();
    // The save runs as the app leaves, after the terminal's screen is gone
    // (or the script's is printed): a change it could not write is said here.
    if (delegate->saveFailed()) {
        const std::string file =
            DevicePaths::map(NSUserDefaults::pathForDomain(NSUserDefaults::standardUserDefaults().domain()));
        std::fprintf(stderr, "VelqoDialerHook: the changes were not saved: cannot write %s (%s says why)\n",
                     file.c_str(), DevicePaths::map(FrontEndProgram::kSystemLog).c_str());
        if (status == 0)
            status = 1;
    }
    return status;
}
