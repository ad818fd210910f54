#pragma once
// The download sheet of an update: downloads the package with a progress
// bar, checks it and has the system package tool install it.
//
// The package streams into a private (0600) temporary file beside its own
// name (temporaryPath), which it takes only once the download and its
// signature are complete; a download that fails or is cancelled removes the
// temporary file, so no partial package ever bears the package's name, and
// so does the app's end (abortDownload). The temporary file of a download
// that a kill cut short goes at the app's next start
// (removeLeftoverDownload). A package longer than kMaximumLength is not
// downloaded.
//
// A package is installed only when it is authentic: its detached Ed25519
// signature, published beside it (the package URL with ".sig" added), is
// good for the public key built into the program (setPublicKey), its
// control data names this product's package, and its version is the one
// the update offered (setOfferedVersion) and newer than the running app's,
// both compared by value. The check reads the package back from the file
// that the tool then installs, before any change of identity. A download
// answered with a status other than 2xx, a package that fails the check
// (its file is deleted) and a non-zero exit of the package tool all end as
// a failure. A length the server does not announce shows the spinner alone
// instead of the bar.
//
// The outcome goes to the delegate when the sheet is dismissed: only a
// finished install is a success; "Cancel" during the download stops it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/NSURLConnection.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIProgressView.h"

class PackageUpdateSheet;

class PackageUpdateSheetDelegate {
public:
    virtual ~PackageUpdateSheetDelegate() = default;
    // `filename` is the device path of the installed package; empty on failure.
    virtual void finishedDownloading(PackageUpdateSheet*, bool, const std::string&) {}
};

class PackageUpdateSheet : public UIActionSheet, public UIActionSheetDelegate {
    OBJECT_CLASS(PackageUpdateSheet, UIActionSheet)
public:
    static constexpr double kTimeout = 60;
    static constexpr double kInstallWait = 6;
    static constexpr const char* kUserAgent = "Telesphoreo APT-HTTP/1.0.98";
    // The package name the control data must carry.
    static constexpr const char* kPackageName = "com.velqo.dialer";
    // The user-defaults key that keeps the file name of the last download.
    static constexpr const char* kDownloadKey = "UpdatePackageFile";
    // The product's package is a few MB (one library, one app, their data);
    // this leaves ample room and keeps the 32-bit progress counters and the
    // signature check, which reads the file once, well bounded.
    static constexpr long long kMaximumLength = 64LL * 1024 * 1024;

    PackageUpdateSheet* initWithURL(const std::string& url, const std::string& title);
    void dealloc() override;
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated) override;
    void updateProgress();
    void startActivityIndicator();
    void stopActivityIndicator();
    void start();
    void finishedDownloading(bool flag);
    void abortDownload();

    PackageUpdateSheetDelegate* delegate() const { return updateDelegate.get(); }
    void setDelegate(WeakProtocol<PackageUpdateSheetDelegate> value) { updateDelegate = value; }
    UIProgressView* progress() const { return progressBar.get(); }
    const std::string& packageURL() const { return url; }
    void setPackageURL(const std::string& value) { url = value; }
    // The version text the update offered for this package.
    void setOfferedVersion(const std::string& value) { offered = value; }

    // The file name a package URL is saved under: the last component of its
    // path, percent-decoded, a plain name of letters, digits and "._+~-"
    // ending in ".deb" and not starting with "."; nullopt otherwise.
    static std::optional<std::string> packageFileName(const std::string& packageURL);
    // The device path of the folder packages are saved in: the app bundle's.
    static std::string downloadFolder();
    // Where the download of the package at `path` streams to until it is complete.
    static std::string temporaryPath(const std::string& path);
    // Deletes the temporary file of the last download this app started (its
    // name kept under kDownloadKey), if it is still there; nothing else.
    static void removeLeftoverDownload();
    // The Ed25519 public key packages must be signed for, as 64 hexadecimal
    // digits; empty (the default) leaves every package unverifiable.
    static void setPublicKey(const std::string& hex);
    // Another limit than kMaximumLength, for tests; 0 restores it.
    static void setMaximumLengthForTesting(long long bytes);

private:
    void didReceiveResponse(const NSHTTPURLResponse& response);
    void didReceiveData(std::string_view piece);
    void didFinish(const std::optional<NSError>& error);
    void signatureFinished(bool received);
    // The package file's check; false (and a log line) when it fails.
    bool verifyPackage(const std::string& path);
    void install(const std::string& path);
    std::string savedPath() const;
    // Opens the temporary file afresh; false (and a log line) when it cannot.
    bool openTemporaryFile();
    // Closes the temporary file; with kRemove it is deleted too.
    enum class Temporary { kKeep, kRemove };
    void closeTemporaryFile(Temporary what);

    WeakProtocol<PackageUpdateSheetDelegate> updateDelegate;
    std::int32_t totalSize = 0;
    std::int32_t amountDone = 0;
    WeakRef<UIProgressView> progressBar;
    WeakRef<UIActivityIndicatorView> activityIndicator;
    // The temporary file the package streams into (-1 when none is open) and
    // its device path (empty once it is gone or has become the package).
    int packageFile = -1;
    std::string temporaryFile;
    std::shared_ptr<NSURLConnection::Cancellation> packageConnection;
    std::string url;
    std::string offered;
    // The signature's bytes, fetched after the package.
    std::optional<std::string> signatureData;
    int responseStatus = 0;
    // Set once the package tool has installed the package: what follows is a success.
    bool installed = false;
};
