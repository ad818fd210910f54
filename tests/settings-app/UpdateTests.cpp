// The update check against a loopback server, and the download, check and
// install of a package built and signed by the test.

#include <unistd.h>

#include "NetworkFixture.h"
#include "Shared.h"
#include "foundation/NSFileManager.h"
#include "frontend/ScreenPrompts.h"
#include "system/SystemLog.h"

namespace {

// The last part of this path is the name the app saves the package under, so kSavedPath and
// kPartPath have to change along with it. The signature is served at the same path with ".sig"
// added.
constexpr const char* kPackagePath = "/pkg/velqo_6.12.deb";
constexpr const char* kSavedPath = "/Applications/VelqoDialer.app/velqo_6.12.deb";
// Where the download streams to until it is complete.
constexpr const char* kPartPath = "/Applications/VelqoDialer.app/velqo_6.12.deb.part";
// The file the built packages carry. Finding it under the test's root shows that the package was
// really unpacked, which the success alert alone would not.
constexpr const char* kInstalledFile = "/var/mobile/Library/VelqoDialer/installed-by-update.txt";

// The steps build on one another: serve the version file, launch (which makes a check of its own),
// accept the offer, then wait for the outcome. A route set after the launch comes too late for the
// launch check.
class UpdateTest : public NetworkSettingsTest {
protected:
    // The body's first line is the version and its second the package URL. Calling this again
    // replaces the answer for the checks that follow, so one test can go through several answers.
    void serveVersion(const std::string& body, int status = 200) {
        server.route("/version.txt", {status, body});
    }
    std::string packageURL() const { return server.url() + kPackagePath; }

    void launchAndSettle() {
        launch();
        settle();
    }
    // The update row is row 0 of section 2. Tests that look at a check still under way call tap()
    // themselves and settle later.
    void tapUpdateRow() {
        tap(mainScreen(), 2, 0);
        settle();
    }
    // Title and message in one string. Comparing the whole vector with a single entry also shows
    // that no second alert is up.
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
            texts.push_back(alert->title() + " / " + alert->message());
        return texts;
    }
    // Without a sheet this gives an empty prompt, so a runUntil condition can ask for its progress
    // before the sheet has appeared.
    static ScreenPrompts::Prompt sheetPrompt() {
        for (const ScreenPrompts::Prompt& prompt : ScreenPrompts::visible(nullptr))
            if (prompt.kind == ScreenPrompts::Prompt::Kind::kSheet)
                return prompt;
        return {};
    }
    // The update alert's "Update".
    void acceptUpdate() {
        // A failed ASSERT in here leaves this helper but not the test that called it; the test
        // goes on to its next line.
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        ASSERT_EQ(alerts[0]->title(), "New Version");
        ASSERT_TRUE(alerts[0]->tapButton(1));
    }
    // Runs until the sheet has closed and its outcome is shown.
    void runUntilOutcome() {
        // Both halves are needed. No visible sheet is also true before one opens, and an alert
        // alone does not say that the sheet has gone.
        runUntil([] { return UIActionSheet::visibleSheets().empty() && !UIAlertView::visibleAlerts().empty(); });
    }
};

// Calls resultFor directly, without a server. An answer that is not status 200, or is not readable
// text, gives version "0" and no URL, and "0" is never newer than the app. Lines after the second
// are ignored, as "more" shows.
TEST(UpdateCheckResultTest, VersionFileLines) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string version;
        std::string packageURL;
    } cases[] = {
        {"two lines", 200, "6.12\nhttp://h/a.deb\nmore", "6.12", "http://h/a.deb"},
        {"one line", 200, "6.12", "6.12", ""},
        {"carriage returns", 200, "6.12\r\nhttp://h/a.deb\r\n", "6.12", "http://h/a.deb"},
        {"empty", 200, "", "0", ""},
        {"not UTF-8", 200, "6.1\xff\xfe\nhttp://h/a.deb", "0", ""},
        {"404", 404, "6.12\nhttp://h/a.deb", "0", ""},
        {"no answer", 0, "", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpdateThreadOperation::Result result = CheckUpdateThreadOperation::resultFor(c.status, c.body);
        // The status is kept as text even when the body is refused. The check on request needs it
        // to tell a 404 from other failures; 0 stands for no answer at all.
        EXPECT_EQ(result["statuscode"], std::to_string(c.status));
        EXPECT_EQ(result["version"], c.version);
        EXPECT_EQ(result["packageURL"], c.packageURL);
    }
}

// Versions compare as numbers, not part by part, and the table puts the limit at 6.11. So 6.2 is
// newer (6.20 against 6.11), although 2 is less than 11, and 6.110 is the same version as 6.11.
// 1e38 still fits a float, whose largest value is about 3.4e38, while 1e999 overflows to infinity
// and is refused.
TEST(UpdateCheckResultTest, NewerThanTheAppsVersionInSinglePrecision) {
    struct Case {
        const char* version;
        bool newer;
    } cases[] = {{"6.12", true}, {"6.2", true}, {"7", true}, {"6.11", false}, {"6.110", false},
                 {"6.1", false}, {"0", false}, {"", false}, {"abc", false}, {" 6.5", true},
                 // No finite number, no version.
                 {"inf", false}, {"INF", false}, {"infinity", false}, {"+inf", false}, {"-inf", false},
                 {"nan", false}, {"1e999", false}, {"1e38", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(MainController::isNewerVersion(c.version), c.newer);
    }
}

// The name becomes a file in the app's folder, so it is judged after percent-decoding:
// "..%2Fx.deb" turns into "../x.deb" and is refused, while "velqo%2B1.deb" turns into
// "velqo+1.deb" and passes. Query and fragment are cut off first. A broken escape such as "%zz"
// refuses the whole name.
TEST(PackageFileNameTest, OnlyPlainDebNamesAfterDecoding) {
    struct Case {
        const char* url;
        // nullopt means that the URL is refused, which is not the same as an empty name.
        std::optional<std::string> name;
    } cases[] = {
        {"http://h/p/velqo_6.12.deb", "velqo_6.12.deb"},
        {"http://h/p/velqo%2B1.deb?x=1#y", "velqo+1.deb"},
        {"http://h/p/Info.plist", std::nullopt},
        {"http://h/p/..%2Fx.deb", std::nullopt},
        {"http://h/p/%2e%2e", std::nullopt},
        {"http://h/p/.deb", std::nullopt},
        {"http://h/p/a%20b.deb", std::nullopt},
        {"http://h/p/a%zz.deb", std::nullopt},
        {"http://h/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PackageUpdateSheet::packageFileName(c.url), c.name);
    }
}

// The same answer is read twice, by the launch check and by the check on request. The first speaks
// up just for a newer version; the second has a title for each result, and tells a version that is
// not newer ("Last version already installed") from an answer without a version ("No update
// available").
TEST_F(UpdateTest, LaunchAndManualChecksAnswerByVersion) {
    struct Case {
        const char* name;
        std::string body;
        bool launchOffers;
        const char* manualTitle;
    } cases[] = {
        {"6.12", "6.12\nhttp://h/a.deb", true, "New Version"},
        {"6.11", "6.11\nhttp://h/a.deb", false, "Last version already installed"},
        {"6.1", "6.1\nhttp://h/a.deb", false, "Last version already installed"},
        {"6.2", "6.2\nhttp://h/a.deb", true, "New Version"},
        {"6.110", "6.110\nhttp://h/a.deb", false, "Last version already installed"},
        {"empty", "", false, "No update available"},
        {"one line", "6.12", true, "New Version"},
        {"CRLF", "6.12\r\nhttp://h/a.deb\r\n", true, "New Version"},
        {"not UTF-8", "6.12\xff\n", false, "No update available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFreshApp();
        serveVersion(c.body);
        // The server's counts run on from case to case, so hits are compared with the count taken
        // here.
        const int before = server.hits("/version.txt");
        launchAndSettle();
        EXPECT_EQ(server.hits("/version.txt"), before + 1);
        // An answer that offers nothing leaves no trace at launch: no alert and no badge, even
        // when the file could not be read.
        EXPECT_EQ(alertTitles(), c.launchOffers ? std::vector<std::string>{"New Version"} : std::vector<std::string>{});
        EXPECT_EQ(app->applicationIconBadgeNumber(), c.launchOffers ? 1 : 0);
        // Takes the launch offer away, so that the titles read after the tap belong to the check
        // on request alone.
        UIAlertView::removeAllForTesting();
        tapUpdateRow();
        EXPECT_EQ(server.hits("/version.txt"), before + 2);
        EXPECT_EQ(alertTitles(), std::vector<std::string>{c.manualTitle});
        // The flag has to drop once the answer is in; while it is set the row shows its busy
        // state.
        EXPECT_FALSE(mainScreen()->isCheckingForUpdate());
        UIAlertView::removeAllForTesting();
    }
}

TEST_F(UpdateTest, TheOfferNamesTheVersion) {
    serveVersion("6.12\n" + packageURL());
    launchAndSettle();
    EXPECT_EQ(alertTexts(), std::vector<std::string>{
                                "New Version / Version 6.12 available for download !\nWould you like to update now ?"});
}

// Three ways to fail, and only the 404 is reported as an error. A 500 and a server that cannot be
// reached both read "No update available". The launch check keeps quiet about the 404.
TEST_F(UpdateTest, FailedChecksOnRequest) {
    serveVersion("6.12\nhttp://h/a.deb", 404);
    launchAndSettle();
    EXPECT_TRUE(alertTitles().empty());
    tapUpdateRow();
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Update Error / There seem to be a problem with the server or "
                                                     "internet connection.\nPlease try again later"});
    UIAlertView::removeAllForTesting();

    serveVersion("6.12\nhttp://h/a.deb", 500);
    tapUpdateRow();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"No update available"});
    UIAlertView::removeAllForTesting();

    // Nothing listens on this port, so the check ends without a status, unlike the 500 before it.
    pointBundleAt("http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    tapUpdateRow();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"No update available"});
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
}

TEST_F(UpdateTest, ASecondTapWhileACheckRunsMakesNoRequest) {
    serveVersion("6.11\nhttp://h/a.deb");
    launchAndSettle();
    ASSERT_EQ(server.hits("/version.txt"), 1);
    // The last value makes the server stop after 2 bytes of the body until release(), which keeps
    // the check running for as long as the test needs.
    server.route("/version.txt", {200, "6.11\nhttp://h/a.deb", true, 2});
    tap(mainScreen(), 2, 0);
    // The launch made the first request, so the second is the tap's. Waiting for it makes sure
    // that the check is really under way before the row is looked at.
    server.waitForHits("/version.txt", 2);
    EXPECT_TRUE(mainScreen()->isCheckingForUpdate());
    // The row shows its busy indicator instead of the disclosure indicator.
    UITableViewCell* row = cell(mainScreen(), 2, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessoryType(), UITableViewCellAccessoryNone);
    tap(mainScreen(), 2, 0);
    server.release();
    settle();
    // One request from the launch and one from the first tap. A third would have come from the
    // second tap.
    EXPECT_EQ(server.hits("/version.txt"), 2);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Last version already installed"});
    EXPECT_EQ(cell(mainScreen(), 2, 0)->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
}

// Each case goes the whole way from offer to outcome and stops at its own step: the download, the
// signature, the package's name and version, or the package tool. A file refused before the tool
// runs is deleted; one handed to the tool stays, whether the tool succeeds or not.
TEST_F(UpdateTest, InstallOutcomes) {
    // No version is passed here, so this package gets buildPackage's default, which has to match
    // the 6.12 the cases offer.
    const std::string good = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.12"}});
    const std::string foreign = buildPackage("com.example.other", {{kInstalledFile, "6.12"}});
    // Signed by the maker, but for the release before: offered again over
    // plain HTTP it would be a downgrade.
    const std::string older = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.10"}}, "6.10");
    const std::string later = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.13"}}, "6.13");
    // Its control data reads, its contents are cut short: the tool fails.
    const std::string truncated = good.substr(0, good.size() - 40);
    // An empty string means that the package was not built. The refusal cases would then pass for
    // the wrong reason.
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(foreign.empty());
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(later.empty());
    // kBad is a real signature by the same key over other bytes, so it fails because it does not
    // match the package. With kMissing the server answers 404 for the signature.
    enum class Signature { kGood, kBad, kMissing };
    struct Case {
        const char* name;
        // The first line of the version file. The package must carry this version by value:
        // "6.120\r" loses its carriage return and equals 6.12, while a signed 6.13 is refused
        // although it is newer.
        std::string offered;
        std::string package;
        int status;
        bool announceLength;
        Signature signature;
        bool succeeds;
        // Apart from succeeds, because a package that the tool could not install still stays on
        // disk.
        bool keepsFile;
    } cases[] = {
        {"signed, with length", "6.12", good, 200, true, Signature::kGood, true, true},
        {"signed, without length", "6.12", good, 200, false, Signature::kGood, true, true},
        {"the offered version by value", "6.120\r", good, 200, true, Signature::kGood, true, true},
        {"bad signature", "6.12", good, 200, true, Signature::kBad, false, false},
        {"missing signature", "6.12", good, 200, true, Signature::kMissing, false, false},
        {"another product's package", "6.12", foreign, 200, true, Signature::kGood, false, false},
        {"an older package", "6.12", older, 200, true, Signature::kGood, false, false},
        {"another version than offered", "6.12", later, 200, true, Signature::kGood, false, false},
        {"error page", "6.12", good, 404, true, Signature::kGood, false, false},
        {"the package tool fails", "6.12", truncated, 200, true, Signature::kGood, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFreshApp();
        // Files in the root outlast startFreshApp(). Left over from a case that succeeded, they
        // would make the next refusal look like an install.
        std::filesystem::remove(root.host(kInstalledFile));
        std::filesystem::remove(root.host(kSavedPath));
        serveVersion(c.offered + "\n" + packageURL());
        server.route(kPackagePath, {c.status, c.package, c.announceLength});
        if (c.signature == Signature::kMissing)
            server.route(std::string(kPackagePath) + ".sig", {404, "none"});
        else
            server.route(std::string(kPackagePath) + ".sig",
                         {200, c.signature == Signature::kGood ? keys.sign(c.package) : keys.sign("other bytes")});
        launchAndSettle();
        acceptUpdate();
        // The sheet is there as soon as the button is tapped, before the download has run. The
        // next line uses the pointer, hence ASSERT.
        ASSERT_NE(mainScreen()->packageUpdateSheet(), nullptr);
        EXPECT_EQ(mainScreen()->packageUpdateSheet()->message(), "Updating Velqo Dialer\n\n\n\n\n\n\n\n");
        runUntilOutcome();
        EXPECT_EQ(alertTexts(), std::vector<std::string>{c.succeeds ? "Update Finished / Update finished please "
                                                                      "restart this application"
                                                                    : "Error / Update Failed !"});
        // The launch check set the badge to 1 with its offer. A finished update clears it; a
        // failed one leaves it, as the newer version is still to be had.
        EXPECT_EQ(app->applicationIconBadgeNumber(), c.succeeds ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(root.host(kInstalledFile)), c.succeeds);
        EXPECT_EQ(std::filesystem::exists(root.host(kSavedPath)), c.keepsFile);
        // The temporary file is gone in each case, whether the download was taken over under its
        // final name or refused.
        EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
        if (c.keepsFile) {
            // Read and write for the owner and nothing for others, so no other user can change the
            // package between the check and the install.
            EXPECT_EQ(NSFileManager::posixPermissions(kSavedPath), 0600u);
        }
        // The identity changes only for a package that passed the check.
        const bool checked = c.succeeds || std::string(c.name) == "the package tool fails";
        const std::vector<std::string> switched{"setuid 0", "setgid 0"};
        // The lists are compared whole and in order: one switch of user, then one of group, and
        // none for a refused package.
        EXPECT_EQ(SystemPrivileges::recordedRequests(), checked ? switched : std::vector<std::string>());
        // The size test comes first because back() on an empty list is undefined. It also asks for
        // an earlier entry before the dpkg command, which has to be the last one. For refused
        // packages the whole condition must be false.
        EXPECT_EQ(SystemProcesses::recordedKills().size() > 1 &&
                      SystemProcesses::recordedKills().back() == std::string("dpkg --force-all -i ") + kSavedPath,
                  checked);
        EXPECT_EQ(mainScreen()->packageUpdateSheet(), nullptr);
        UIAlertView::removeAllForTesting();
    }
}

// This package and signature install in the first case of InstallOutcomes. The key is what differs
// here, so the refusal comes from it.
TEST_F(UpdateTest, WithoutAPublicKeyNothingIsInstalled) {
    const std::string good = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.12"}});
    PackageUpdateSheet::setPublicKey("");
    serveVersion("6.12\n" + packageURL());
    server.route(kPackagePath, {200, good});
    server.route(std::string(kPackagePath) + ".sig", {200, keys.sign(good)});
    launchAndSettle();
    acceptUpdate();
    runUntilOutcome();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    EXPECT_FALSE(std::filesystem::exists(root.host(kInstalledFile)));
    EXPECT_FALSE(std::filesystem::exists(root.host(kSavedPath)));
}

TEST_F(UpdateTest, ProgressWithAndWithoutLengthAndCancelMidStream) {
    // The server stops after 2000 of these 4000 bytes, which makes 50% when the length is known.
    // Without a length there is nothing to divide by, and the sheet shows "busy".
    const std::string body(4000, 'x');
    for (bool announceLength : {true, false}) {
        SCOPED_TRACE(announceLength ? "with length" : "without length");
        startFreshApp();
        server.route(kPackagePath, {200, body, announceLength, 2000});
        serveVersion("6.12\n" + packageURL());
        launchAndSettle();
        const int before = server.hits(std::string(kPackagePath) + ".sig");
        acceptUpdate();
        // Waits past the empty prompt and the opening "0%", so that the progress read next is that
        // of a running download.
        runUntil([] { return !sheetPrompt().progress.empty() && sheetPrompt().progress != "0%"; });
        EXPECT_EQ(sheetPrompt().title, "Please Wait");
        EXPECT_EQ(sheetPrompt().progress, announceLength ? "50%" : "busy");
        // The package streams to a file beside its name, never under it; the
        // bar at 50% says the first half has arrived (the spinner alone says
        // nothing of how much).
        if (announceLength)
            EXPECT_EQ(root.read(kPartPath), body.substr(0, 2000));
        else
            EXPECT_TRUE(std::filesystem::exists(root.host(kPartPath)));
        EXPECT_FALSE(std::filesystem::exists(root.host(kSavedPath)));
        // Button 0 of the topmost prompt, the sheet, cancels. The server still holds the second
        // half, so the outcome has to come from the cancel and not from the end of the download.
        ASSERT_TRUE(ScreenPrompts::tapTopmost(0));
        loop().runUntilIdle();
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Update Failed !"});
        // The rest of the body is let go only now. Arriving after the cancel, it must bring no
        // second alert, no request for the signature and no file.
        server.release();
        settle();
        EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
        EXPECT_EQ(server.hits(std::string(kPackagePath) + ".sig"), before);
        EXPECT_FALSE(std::filesystem::exists(root.host(kSavedPath)));
        EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
        UIAlertView::removeAllForTesting();
    }
}

// The app's end (q, a signal, a script's end) cancels a download under way
// and its temporary file goes; the rest of the package, sent later, goes
// into no file.
TEST_F(UpdateTest, TheAppsEndCancelsADownloadUnderWay) {
    const std::string body(4000, 'x');
    server.route(kPackagePath, {200, body, true, 2000});
    serveVersion("6.12\n" + packageURL());
    launchAndSettle();
    acceptUpdate();
    runUntil([] { return sheetPrompt().progress == "50%"; });
    // Shows that the temporary file was there with the first half in it. Without this, its absence
    // after quit() would prove nothing.
    ASSERT_EQ(root.read(kPartPath), body.substr(0, 2000));
    quit();
    EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
    server.release();
    settle();
    // Looked at again after the release, since late bytes could have created the file anew.
    EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
    EXPECT_FALSE(std::filesystem::exists(root.host(kSavedPath)));
    EXPECT_EQ(server.hits(std::string(kPackagePath) + ".sig"), 0);
}

// A download killed with the app (kill -9, a second Ctrl-C) leaves its
// temporary file: the next start removes it, with or without a network and
// before any check answers. Only the temporary file of the download the app
// recorded goes, and only a file: the package itself waits for a check's
// answer, as before.
TEST_F(UpdateTest, TheNextStartRemovesTheTemporaryFileOfADownloadKilledWithTheApp) {
    // Has the ending of a temporary file but is never the one recorded, so it must outlast each
    // start. A clean-up going by the ending alone would delete it.
    constexpr const char* kOtherPart = "/Applications/VelqoDialer.app/other.deb.part";
    struct Case {
        const char* name;
        std::string recorded;  // the name kept under the download key
        bool aFolder;          // the temporary file's name is a folder's
        bool network;
        bool removed;
    };
    // The name with "../" leads back to the very file on disk if it is simply joined to the
    // folder, so that file staying shows that such a name is refused. The folder has something
    // inside to show that its contents are left alone too.
    const Case cases[] = {
        {"without a network", "velqo_6.12.deb", false, false, true},
        {"with one, the check stalled", "velqo_6.12.deb", false, true, true},
        {"another download recorded", "velqo_6.11.deb", false, false, false},
        {"a name out of the folder recorded", "../VelqoDialer.app/velqo_6.12.deb", false, false, false},
        {"a folder of that name", "velqo_6.12.deb", true, false, false},
    };
    // The launch check, when there is one, gets no answer while the start is looked at.
    server.route("/version.txt", {200, "6.12\n" + packageURL(), true, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all takes away a file as well as a folder with contents, so the order of the
        // cases does not matter.
        std::filesystem::remove_all(root.host(kPartPath));
        if (c.aFolder)
            std::filesystem::create_directories(root.host(std::string(kPartPath) + "/inside"));
        else
            ASSERT_TRUE(root.write(kPartPath, ""));
        ASSERT_TRUE(root.write(kSavedPath, "a package"));
        ASSERT_TRUE(root.write(kOtherPart, "another download's"));
        if (c.network)
            ASSERT_TRUE(setNetworkReachable(root));
        else
            std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath));
        startFreshApp();
        // Recorded before launch(), because the clean-up looked at here happens during the launch.
        Shared::writeValue(PackageUpdateSheet::kDownloadKey, PlistValue(c.recorded));
        launch();
        loop().runUntilIdle();
        // EXPECT_NE on two bools: the file must exist exactly when it is not to be removed.
        EXPECT_NE(std::filesystem::exists(root.host(kPartPath)), c.removed);
        EXPECT_TRUE(std::filesystem::exists(root.host(kSavedPath)));
        EXPECT_TRUE(std::filesystem::exists(root.host(kOtherPart)));
        // The record stays even when the temporary file goes. The clean-up after a check's answer
        // still needs it to find the package itself.
        EXPECT_EQ(Shared::readString(PackageUpdateSheet::kDownloadKey), c.recorded);
        if (c.aFolder)
            EXPECT_TRUE(std::filesystem::exists(root.host(std::string(kPartPath) + "/inside")));
        quit();
    }
    server.release();
}

// Name, version and signature are all good, so the limit is the one reason to refuse. With a
// length the announced size is already too large; without one, only the bytes coming in can show
// it.
TEST_F(UpdateTest, APackageOverTheLimitIsNotDownloaded) {
    const std::string good = buildPackage(PackageUpdateSheet::kPackageName, {{kInstalledFile, "6.12"}});
    ASSERT_FALSE(good.empty());
    // A limit one byte short of this good, signed package.
    PackageUpdateSheet::setMaximumLengthForTesting(static_cast<long long>(good.size()) - 1);
    server.route(std::string(kPackagePath) + ".sig", {200, keys.sign(good)});
    for (bool announceLength : {true, false}) {
        SCOPED_TRACE(announceLength ? "with length" : "without length");
        startFreshApp();
        server.route(kPackagePath, {200, good, announceLength});
        serveVersion("6.12\n" + packageURL());
        launchAndSettle();
        acceptUpdate();
        runUntilOutcome();
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error / Update Failed !"});
        EXPECT_FALSE(std::filesystem::exists(root.host(kInstalledFile)));
        EXPECT_FALSE(std::filesystem::exists(root.host(kSavedPath)));
        EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
        UIAlertView::removeAllForTesting();
    }
    // The limit is set through a static function and would otherwise still hold for the tests that
    // follow.
    PackageUpdateSheet::setMaximumLengthForTesting(0);
}

// The limit itself is still allowed and one byte more is not. A file that is too long counts as no
// answer, even though its first two lines would make a good offer.
TEST_F(UpdateTest, AVersionFileOverItsLimitIsNoAnswer) {
    const std::string lines = "6.12\n" + packageURL() + "\n";
    // Fills a third line with '#' up to exactly the given size. Readers ignore that line, so the
    // length is all that changes. The size must not be below that of the two lines, or the
    // subtraction wraps round.
    const auto padded = [&](size_t size) { return lines + std::string(size - lines.size(), '#'); };
    const size_t limit = static_cast<size_t>(CheckUpdateThreadOperation::kMaximumLength);
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool announceLength;
        // The alert titles after the launch. The expected badge follows from them: 1 with an
        // offer, 0 without.
        std::vector<std::string> atLaunch;
        const char* manualTitle;
    } cases[] = {
        {"further lines up to the limit", 200, padded(limit), true, {"New Version"}, "New Version"},
        {"over the limit, with length", 200, padded(limit + 1), true, {}, "No update available"},
        {"over the limit, without length", 200, padded(4 * limit), false, {}, "No update available"},
        {"a long error page keeps its status", 404, padded(4 * limit), false, {}, "Update Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFreshApp();
        server.route("/version.txt", {c.status, c.body, c.announceLength});
        launchAndSettle();
        EXPECT_EQ(alertTitles(), c.atLaunch);
        EXPECT_EQ(app->applicationIconBadgeNumber(), c.atLaunch.empty() ? 0 : 1);
        UIAlertView::removeAllForTesting();
        tapUpdateRow();
        EXPECT_EQ(alertTitles(), std::vector<std::string>{c.manualTitle});
        UIAlertView::removeAllForTesting();
    }
}

TEST_F(UpdateTest, TheBadgeStaysOnTheIconUntilALaunchCheckFindsNoNewerVersion) {
    serveVersion("6.12\n" + packageURL());
    launchAndSettle();
    ASSERT_EQ(app->applicationIconBadgeNumber(), 1);
    quit();

    // The next start, without a network: no check, and the badge is still there.
    std::filesystem::remove(root.host(SCNetworkReachability::kSettingsPath));
    startFreshApp();
    launchAndSettle();
    // Still the one request of the first start, so the badge below cannot come from a new check.
    EXPECT_EQ(server.hits("/version.txt"), 1);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 1);
    // The badge is also read from the icon state file, under the app's identifier, since that is
    // what carries it from one start to the next.
    std::optional<PlistValue> state = PropertyList::readFile(UIApplication::kIconStatePath);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ((*state)["com.velqo.dialer"][UIApplication::kBadgeKey].integer(), 1);
    quit();

    // With a network again, a check that finds nothing newer takes it away.
    ASSERT_TRUE(root.write(SCNetworkReachability::kSettingsPath,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>Reachable</key><true/></dict></plist>"));
    serveVersion("6.11\n" + packageURL());
    startFreshApp();
    launchAndSettle();
    EXPECT_EQ(server.hits("/version.txt"), 2);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    // Started but not launched, so no check runs: the 0 comes from the kept state.
    startFreshApp();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
}

// The answer's package URL comes over plain HTTP: deleting the file it names
// would let anyone on the way choose which file of the app's folder goes.
// So the launch clean-up deletes only the download this app recorded,
// whatever the URL names, an empty URL included; and only after an answer of
// status 200. (The temporary file of a download that never ended goes at
// every start, whatever the answer.)
TEST_F(UpdateTest, TheLaunchCleanUpDeletesOnlyTheRecordedDownload) {
    // The answered URL changes from row to row while the recorded name stays velqo_6.12.deb.
    // "..%2Fx" decodes to "../x", which from the app's folder would be /Applications/x, one of the
    // files written below that must stay.
    struct Case {
        const char* name;
        int status;
        std::string answeredURL;
        bool deletes;
    } cases[] = {
        {"the same name", 200, "http://h/velqo_6.12.deb", true},
        {"another name in the folder", 200, "http://h/other.deb", true},
        {"Info.plist", 200, "http://h/Info.plist", true},
        {"a path out of the folder", 200, "http://h/..%2Fx", true},
        {"nothing", 200, "", true},
        {"status 404", 404, "http://h/velqo_6.12.deb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startFreshApp();
        ASSERT_TRUE(root.write(kSavedPath, "old package"));
        ASSERT_TRUE(root.write(kPartPath, "half a package"));
        ASSERT_TRUE(root.write("/Applications/x", "keep"));
        ASSERT_TRUE(root.write("/Applications/VelqoDialer.app/other.deb", "keep"));
        Shared::writeValue(PackageUpdateSheet::kDownloadKey, PlistValue(std::string("velqo_6.12.deb")));
        // 6.11 is not newer, so no offer comes up and no new download touches the files under
        // test.
        serveVersion("6.11\n" + c.answeredURL, c.status);
        launchAndSettle();
        EXPECT_NE(std::filesystem::exists(root.host(kSavedPath)), c.deletes);
        EXPECT_FALSE(std::filesystem::exists(root.host(kPartPath)));
        // The record goes together with the file. After a 404 both stay, so a later start can
        // still find the package.
        EXPECT_NE(Shared::readString(PackageUpdateSheet::kDownloadKey).has_value(), c.deletes);
        EXPECT_TRUE(std::filesystem::exists(root.host("/Applications/VelqoDialer.app/Info.plist")));
        EXPECT_TRUE(std::filesystem::exists(root.host("/Applications/x")));
        EXPECT_TRUE(std::filesystem::exists(root.host("/Applications/VelqoDialer.app/other.deb")));
    }
}

}  // namespace
