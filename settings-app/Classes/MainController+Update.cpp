// MainController: the update check, its answers and the package install.
#include "MainController.h"

#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "uikit/UIApplication.h"

// An empty text and "0" both mean that no version is offered and are ruled out before the numeric
// comparison. An equal version is not newer, so the installed one is never offered again.
bool MainController::isNewerVersion(const std::string& version) {
    return !version.empty() && version != "0" &&
           CheckUpdateThreadOperation::versionValue(version) > CheckUpdateThreadOperation::versionValue(kVersion);
}

void MainController::checkForUpdate(bool initial) {
    // A non-null checkUpdate marks a running check, and a second request is dropped. Both answer
    // methods clear it; without that no later check could start.
    if (checkUpdate)
        return;
    std::string server = Shared::bundleSetting(kUpdateServerKey, kDefaultUpdateServer);
    // The path added below begins with a slash, so the ones at the end of the setting are removed
    // first.
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    // The answer can come after the controller is gone, so the callback resolves a weak reference
    // first. The captured initial flag picks the quiet answer for the check at load or the one
    // that reports every outcome.
    WeakRef<MainController> weak(this);
    checkUpdate = make<CheckUpdateThreadOperation>();
    checkUpdate->initWithActivationURL(server + "/version.txt", this,
                                       [weak, initial](const CheckUpdateThreadOperation::Result& result) {
                                           if (MainController* self = weak.get()) {
                                               if (initial)
                                                   self->initialCheckUpdateEvent(result);
                                               else
                                                   self->checkUpdateEvent(result);
                                           }
                                       });
    checkUpdate->startThread();
    // Redraws the update row while checkUpdate is set, which makes showUpdateActivity put the
    // spinner in it.
    if (UITableView* table = tableView())
        table->reloadData();
}

void MainController::showUpdateActivity(UITableViewCell* cell) {
    if (checkUpdate) {
        // One indicator is created per check and moved to whichever cell now shows the row, since
        // a reload can bring a different cell.
        if (!activity) {
            activity = makeView<UIActivityIndicatorView>(CGRectMake(0, 0, 20, 20));
            activity->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhite);
        }
        const CGRect box = cell->bounds();
        // Puts the 20 point spinner 20 points from the right edge, centred vertically: a cell of
        // 320 by 44 gives x = 280 and y = 12.
        activity->setFrame(CGRectMake(box.size.width - 40, (box.size.height - 20) / 2, 20, 20));
        cell->addSubview(activity);
        activity->startAnimating();
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        return;
    }
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
}

// Call it after checkUpdate has been cleared: the reload runs showUpdateActivity again, which
// would otherwise create a new spinner.
void MainController::endUpdateActivity() {
    if (activity) {
        activity->stopAnimating();
        activity->removeFromSuperview();
        activity = nullptr;
    }
    if (UITableView* table = tableView())
        table->reloadData();
}

void MainController::setApplicationBadge(long value) {
    UIApplication* app = UIApplication::sharedApplication();
    if (!app)
        return;
    if (value == 0)
        app->removeApplicationBadge();
    else
        app->setApplicationIconBadgeNumber(value);
}

void MainController::initialCheckUpdateEvent(const CheckUpdateThreadOperation::Result& result) {
    // Holds the controller until the method ends, whatever the calls below release.
    Ref<MainController> self(this);
    // The old badge goes before the status is looked at, so it is also removed when the check
    // failed. It comes back only if a newer version is found.
    setApplicationBadge(0);
    packageURL = result.at("packageURL");
    offeredVersion = result.at("version");
    const std::string& version = result.at("version");
    NSLog("initialCheckUpdateEvent Finished with version: %s", version.c_str());
    if (result.at("statuscode") == "200") {
        // Only the file this app saved itself (and the temporary file of a
        // download that never ended) is cleared away, never a name the
        // server answers: that answer comes over plain HTTP.
        std::optional<std::string> left = Shared::readString(PackageUpdateSheet::kDownloadKey);
        // The stored name is used only if packageFileName gives it back unchanged from a file URL
        // built around it. A value that does not survive this is not joined to the download
        // folder, and nothing is deleted for it.
        if (left && PackageUpdateSheet::packageFileName("file:///" + *left) == left) {
            const std::string path = PackageUpdateSheet::downloadFolder() + "/" + *left;
            for (const std::string& file : {path, PackageUpdateSheet::temporaryPath(path)})
                if (NSFileManager::fileExistsAtPath(file) && !NSFileManager::removeItemAtPath(file))
                    NSLog("Cannot delete %s", file.c_str());
        }
        // The key is dropped even when its name was rejected or a file could not be deleted, so
        // the clean-up is tried once per stored name.
        if (left)
            Shared::deleteKey(PackageUpdateSheet::kDownloadKey);
        if (isNewerVersion(version)) {
            setApplicationBadge(1);
            showUpdateAvailableAlert(version);
        }
    }
    // Cleared before endUpdateActivity, whose reload then draws the disclosure indicator.
    checkUpdate = nullptr;
    endUpdateActivity();
}

// The answer to a check the user asked for, so each outcome produces a message, unlike the check
// at load, which speaks up only for a newer version.
void MainController::checkUpdateEvent(const CheckUpdateThreadOperation::Result& result) {
    Ref<MainController> self(this);
    setApplicationBadge(0);
    checkUpdate = nullptr;
    endUpdateActivity();
    SettingsTable::deselectLater(this, 0.2);
    packageURL = result.at("packageURL");
    offeredVersion = result.at("version");
    const std::string& version = result.at("version");
    // The order of the tests decides the message. An empty text or "0" must be caught before
    // isNewerVersion, which is false for them as well and would lead to the "already installed"
    // notice.
    if (result.at("statuscode") == "404") {
        Shared::notify(L("Update Error"),
                       L("There seem to be a problem with the server or internet connection.\nPlease try again later"));
    } else if (version.empty() || version == "0") {
        Shared::notify(L("No update available"));
    } else if (isNewerVersion(version)) {
        setApplicationBadge(1);
        showUpdateAvailableAlert(version);
    } else {
        Shared::notify(L("Last version already installed"));
    }
}

void MainController::showUpdateAvailableAlert(const std::string& version) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle(L("New Version"),
                         Shared::format(L("Version %@ available for download !\nWould you like to update now ?"),
                                        {version}),
                         WeakProtocol<UIAlertViewDelegate>(this), L("Cancel"), {L("Update")});
    alert->show();
}

// Update starts the download with the URL and version kept from the last answer. Both are cleared
// after either button, but only once the sheet has been given them.
void MainController::clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) {
    if (alertView && buttonIndex == alertView->firstOtherButtonIndex()) {
        updateSheet = make<PackageUpdateSheet>();
        updateSheet->initWithURL(packageURL, L("Updating Velqo Dialer"));
        updateSheet->setOfferedVersion(offeredVersion);
        updateSheet->setDelegate(WeakProtocol<PackageUpdateSheetDelegate>(this));
        updateSheet->showInView(view());
        // The extra Ref keeps the sheet alive during start: if the download ended within that
        // call, finishedDownloading would set updateSheet to null.
        Ref<PackageUpdateSheet> sheet = updateSheet;
        sheet->start();
    }
    packageURL.clear();
    offeredVersion.clear();
}

void MainController::finishedDownloading(PackageUpdateSheet* sheet, bool successfully, const std::string&) {
    if (successfully) {
        // The badge is removed only on success, so after a failed download it still points to the
        // waiting update.
        setApplicationBadge(0);
        Shared::notify(L("Update Finished"), L("Update finished please restart this application"));
    } else {
        Shared::notify(L("Error"), L("Update Failed !"));
    }
    // Compared first, so that a late report from an earlier sheet does not release the one now in
    // use.
    if (sheet == updateSheet.get())
        updateSheet = nullptr;
}
