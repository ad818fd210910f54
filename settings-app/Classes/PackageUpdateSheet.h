#pragma once
// The download sheet of an update: downloads the package with a progress
// bar, checks it and has the system package tool install it.
//
// A package is installed only when it is authentic: its detached Ed25519
// signature, published beside it (the package URL with ".sig" added), is
// good for the public key built into the program (setPublicKey), and its
// control data names this product's package. The check reads the package
// back from the private (0600) file that the tool then installs, before
// any change of identity. A download answered with a status other than
// 2xx, a package that fails the check (its file is deleted) and a non-zero
// exit of the package tool all end as a failure. A length the server does
// not announce shows the spinner alone instead of the bar.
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

    // The file name a package URL is saved under: the last component of its
    // path, percent-decoded, a plain name of letters, digits and "._+~-"
    // ending in ".deb" and not starting with "."; nullopt otherwise.
    static std::optional<std::string> packageFileName(const std::string& packageURL);
    // The device path of the folder packages are saved in: the app bundle's.
    static std::string downloadFolder();
    // The Ed25519 public key packages must be signed for, as 64 hexadecimal
    // digits; empty (the default) leaves every package unverifiable.
    static void setPublicKey(const std::string& hex);

private:
    void didReceiveResponse(const NSHTTPURLResponse& response);
    void didReceiveData(std::string_view piece);
    void didFinish(const std::optional<NSError>& error);
    void signatureFinished(bool received);
    // The package file's check; false (and a log line) when it fails.
    bool verifyPackage(const std::string& path);
    void install(const std::string& path);
    std::string savedPath() const;

    WeakProtocol<PackageUpdateSheetDelegate> updateDelegate;
    std::int32_t totalSize = 0;
    std::int32_t amountDone = 0;
    WeakRef<UIProgressView> progressBar;
    WeakRef<UIActivityIndicatorView> activityIndicator;
    std::optional<std::string> packageRequestData;
    std::shared_ptr<NSURLConnection::Cancellation> packageConnection;
    std::string url;
    // The signature's bytes, fetched after the package.
    std::optional<std::string> signatureData;
    int responseStatus = 0;
    // Set once the package tool has installed the package: what follows is a success.
    bool installed = false;
};
