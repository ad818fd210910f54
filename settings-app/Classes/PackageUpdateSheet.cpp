/*
 * Streams a package over the network into a temporary file, fetches its signature and gives the
 * file its final name. start opens the file and the connection, whose events go to
 * didReceiveResponse, didReceiveData and didFinish; didFinish starts a second connection for the
 * signature, and signatureFinished does the rename. Success and failure both lead to
 * finishedDownloading, and dismissWithClickedButtonIndex tells the delegate. packageFile doubles
 * as the sign of a live download: abortDownload sets it to -1, and package events that still
 * arrive find nothing to write or finish.
 */
#include "PackageUpdateSheet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "Shared.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"

namespace {

// Without a localized description the text is the domain and code, so domain "Net" with code 5
// gives "Net 5".
std::string descriptionOf(const NSError& error) {
    auto it = error.userInfo.find("NSLocalizedDescription");
    return it == error.userInfo.end() ? error.domain + " " + std::to_string(error.code) : it->second;
}

// A detached signature is 64 bytes; anything much longer is not one.
constexpr long long kMaximumSignatureLength = 4096;

std::atomic<long long> maximumLengthForTesting{0};

// Zero or a negative override means the normal limit. start reads this once per download, so a
// change does not affect one already running.
long long maximumLength() {
    const long long forTesting = maximumLengthForTesting.load();
    return forTesting > 0 ? forTesting : PackageUpdateSheet::kMaximumLength;
}

// write may take only part of the bytes: if 4 of 10 are taken, the loop goes on with the last 6.
// An interrupted call is repeated, while a result of 0 counts as failure so that the loop cannot
// spin forever. An empty piece succeeds at once.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

}  // namespace

void PackageUpdateSheet::setMaximumLengthForTesting(long long bytes) { maximumLengthForTesting.store(bytes); }

PackageUpdateSheet* PackageUpdateSheet::initWithURL(const std::string& packageURL, const std::string& title) {
    if (!initWithTitle(L("Please Wait"), WeakProtocol<UIActionSheetDelegate>(this), L("Cancel"), "", {}))
        return nullptr;
    setNumberOfRows(5);
    setMessage(Shared::format("%@\n\n\n\n\n\n\n\n", {title}));
    url = packageURL;
    Ref<UIProgressView> bar = make<UIProgressView>();
    bar->initWithProgressViewStyle(UIProgressViewStyleDefault);
    bar->setFrame(CGRectMake(50, 70, 220, 10));
    // Only a weak reference is kept; the view hierarchy owns the bar once it is added, so
    // progress() can return null.
    progressBar = bar.get();
    addSubview(bar);
    return this;
}

void PackageUpdateSheet::dealloc() {
    // A sheet destroyed in mid-download must still cancel its connection and delete the temporary
    // file.
    abortDownload();
    url.clear();
    Object::dealloc();
}

// The visibility test keeps a second dismissal, such as the delayed one from install, from telling
// the delegate again. An index of -1 stands for the cancel button.
void PackageUpdateSheet::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!isVisible())
        return;
    // Keeps the sheet alive to the end of the method, even if closing it or the delegate's
    // reaction drops the last other reference.
    Ref<PackageUpdateSheet> self(this);
    const long cancel = cancelButtonIndex();
    // Only an installed package is a success, whichever button closes the sheet.
    const bool success = installed;
    if (!success)
        abortDownload();
    UIActionSheet::dismissWithClickedButtonIndex(buttonIndex == -1 ? cancel : buttonIndex, animated);
    if (PackageUpdateSheetDelegate* d = delegate())
        d->finishedDownloading(this, success, success ? savedPath() : std::string());
}

void PackageUpdateSheet::updateProgress() {
    UIProgressView* bar = progressBar.get();
    if (!bar)
        return;
    // Without an announced length there is nothing to measure against: the
    // spinner alone shows that the download goes on.
    bar->setHidden(totalSize <= 0);
    if (totalSize > 0)
        bar->setProgress(static_cast<float>(amountDone) / static_cast<float>(totalSize));
}

// The spinner is created on the first call and reused afterwards, so repeated calls add no second
// view.
void PackageUpdateSheet::startActivityIndicator() {
    if (!activityIndicator.get()) {
        Ref<UIActivityIndicatorView> spinner = makeView<UIActivityIndicatorView>(CGRectMake(285, 65, 16, 16));
        spinner->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhite);
        spinner->setHidesWhenStopped(true);
        activityIndicator = spinner.get();
        addSubview(spinner);
    }
    activityIndicator.get()->startAnimating();
}

void PackageUpdateSheet::stopActivityIndicator() {
    if (UIActivityIndicatorView* spinner = activityIndicator.get())
        spinner->stopAnimating();
}

std::string PackageUpdateSheet::downloadFolder() {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->bundlePath() : std::string("/Applications/VelqoDialer.app");
}

std::optional<std::string> PackageUpdateSheet::packageFileName(const std::string& packageURL) {
    std::string path = packageURL.substr(0, packageURL.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    const size_t slash = path.find('/', scheme + 3);
    if (slash == std::string::npos)
        return std::nullopt;
    path = path.substr(slash);
    // A malformed escape stays as it is and then fails the character test.
    std::optional<std::string> name = URLEncoding::decodeComponent(path.substr(path.rfind('/') + 1));
    // A size of 4 or less leaves nothing before ".deb"; the test also guards the subtraction below
    // from wrapping around.
    if (name->size() <= 4 || name->front() == '.' || name->compare(name->size() - 4, 4, ".deb") != 0)
        return std::nullopt;
    const bool plain = std::all_of(name->begin(), name->end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '+' || c == '~' || c == '-';
    });
    return plain ? name : std::nullopt;
}

// Derived from url on each call, so url must not change while a download runs, or the rename would
// go to another name.
std::string PackageUpdateSheet::savedPath() const {
    std::optional<std::string> name = packageFileName(url);
    return name ? downloadFolder() + "/" + *name : std::string();
}

std::string PackageUpdateSheet::temporaryPath(const std::string& path) { return path + ".part"; }

void PackageUpdateSheet::removeLeftoverDownload() {
    // Only a plain package name, as start() keeps it.
    const std::optional<std::string> name = Shared::readString(kDownloadKey);
    // The stored name must come through packageFileName unchanged. "a/b.deb" would come back as
    // "b.deb" and "a%2Bb.deb" as "a+b.deb", so both are refused and nothing is deleted.
    if (!name || packageFileName("file:///" + *name) != name)
        return;
    const std::string path = temporaryPath(downloadFolder() + "/" + *name);
    // A file or a link, never a folder.
    if (::unlink(DevicePaths::map(path).c_str()) == 0)
        NSLog("Package update: removed %s, left by a download that was cut short", path.c_str());
    else if (errno != ENOENT)
        NSLog("Package update: cannot remove %s", path.c_str());
}

// Needs a url that packageFileName accepts, which start checks first; otherwise savedPath is empty
// and the temporary path would be just ".part".
bool PackageUpdateSheet::openTemporaryFile() {
    closeTemporaryFile(Temporary::kRemove);
    const std::string path = temporaryPath(savedPath());
    const std::string host = DevicePaths::map(path);
    // A file of that name is a download a killed run left; a new one is made,
    // private from the start, never through a link.
    ::unlink(host.c_str());
    packageFile = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (packageFile < 0) {
        NSLog("Package update: cannot write %s", path.c_str());
        return false;
    }
    temporaryFile = path;
    return true;
}

// Can be called repeatedly. kKeep leaves temporaryFile set, so signatureFinished can still rename
// the closed file, or a later kRemove can delete it if the rename fails.
void PackageUpdateSheet::closeTemporaryFile(Temporary what) {
    if (packageFile >= 0)
        ::close(packageFile);
    packageFile = -1;
    if (what == Temporary::kRemove && !temporaryFile.empty()) {
        ::unlink(DevicePaths::map(temporaryFile).c_str());
        temporaryFile.clear();
    }
}

void PackageUpdateSheet::start() {
    Ref<PackageUpdateSheet> self(this);
    startActivityIndicator();
    if (!packageFileName(url)) {
        NSLog("Package update: no package can be saved from \"%s\"", url.c_str());
        finishedDownloading(false);
        return;
    }
    // Kept for the clean-up at a later launch, which deletes only this name
    // and its temporary file.
    const std::string path = savedPath();
    // Stored before the temporary file is created, so a kill right after its creation still leaves
    // a name for removeLeftoverDownload to find.
    Shared::writeValue(kDownloadKey, PlistValue(path.substr(path.rfind('/') + 1)));
    if (!openTemporaryFile()) {
        finishedDownloading(false);
        return;
    }
    NSURLRequest request;
    request.URL = url;
    request.timeoutInterval = kTimeout;
    request.maximumBodyLength = maximumLength();
    request.setValue(kUserAgent, "User-Agent");
    // The events hold the sheet weakly, so a running connection does not keep it alive; events
    // that come after its end are dropped.
    WeakRef<PackageUpdateSheet> weak(this);
    NSURLConnection::Events events;
    events.didReceiveResponse = [weak](const NSHTTPURLResponse& response) {
        if (PackageUpdateSheet* sheet = weak.get())
            sheet->didReceiveResponse(response);
    };
    events.didReceiveData = [weak](std::string_view piece) {
        if (PackageUpdateSheet* sheet = weak.get())
            sheet->didReceiveData(piece);
    };
    events.didFinish = [weak](const std::optional<NSError>& error) {
        if (PackageUpdateSheet* sheet = weak.get())
            sheet->didFinish(error);
    };
    totalSize = 0;
    amountDone = 0;
    // A status still 0 in didFinish means no response came, and counts as a failure there.
    responseStatus = 0;
    packageConnection = NSURLConnection::start(request, std::move(events));
}

// Works at any stage and can be repeated: each step does nothing when there is nothing to cancel,
// close or delete.
void PackageUpdateSheet::abortDownload() {
    if (packageConnection)
        packageConnection->cancel();
    packageConnection.reset();
    closeTemporaryFile(Temporary::kRemove);
    signatureData.reset();
}

void PackageUpdateSheet::didReceiveResponse(const NSHTTPURLResponse& response) {
    responseStatus = response.statusCode;
    // A further response starts the body again, so earlier bytes must go. ftruncate does not move
    // the write position; without the seek, the next piece would land after a gap of zeros.
    if (packageFile >= 0 && (::ftruncate(packageFile, 0) != 0 || ::lseek(packageFile, 0, SEEK_SET) != 0))
        NSLog("Package update: cannot empty the download of %s", url.c_str());
    amountDone = 0;
    const long long announced = response.expectedContentLength();
    // An announced 3,000,000,000 is capped at 2,147,483,647 to fit the counter; zero or a negative
    // length becomes 0, which hides the bar.
    totalSize = announced > 0 ? static_cast<std::int32_t>(std::min<long long>(announced, INT32_MAX)) : 0;
    updateProgress();
}

void PackageUpdateSheet::didReceiveData(std::string_view piece) {
    if (packageFile < 0)
        return;
    if (!writeAll(packageFile, piece)) {
        Ref<PackageUpdateSheet> self(this);
        NSLog("Package update: cannot write the download of %s", url.c_str());
        // Comes first because finishedDownloading only drops the connection handle, whereas this
        // cancels the transfer.
        abortDownload();
        finishedDownloading(false);
        return;
    }
    // Added in 64 bits and then capped, so the 32-bit counter cannot overflow.
    const long long done = static_cast<long long>(amountDone) + static_cast<long long>(piece.size());
    amountDone = static_cast<std::int32_t>(std::min<long long>(done, INT32_MAX));
    updateProgress();
}

void PackageUpdateSheet::didFinish(const std::optional<NSError>& error) {
    Ref<PackageUpdateSheet> self(this);
    packageConnection.reset();
    // The download was already aborted and its file closed, so there is no package to fetch a
    // signature for.
    if (packageFile < 0)
        return;
    if (error || responseStatus < 200 || responseStatus > 299) {
        // An error page is not a package.
        NSLog("Connection failed! Error - %s %s",
              error ? descriptionOf(*error).c_str()
                    : ("status " + std::to_string(responseStatus)).c_str(),
              url.c_str());
        finishedDownloading(false);
        return;
    }
    // The signature published beside the package.
    NSURLRequest request;
    request.URL = url + ".sig";
    request.timeoutInterval = kTimeout;
    request.maximumBodyLength = kMaximumSignatureLength;
    request.setValue(kUserAgent, "User-Agent");
    WeakRef<PackageUpdateSheet> weak(this);
    // Shared by two of the callbacks, which run after this method has returned, so it cannot be a
    // local variable.
    auto status = std::make_shared<int>(0);
    // An empty but present string lets the callbacks collect bytes. abortDownload resets it, and
    // pieces arriving later are then ignored.
    signatureData = std::string();
    NSURLConnection::Events events;
    events.didReceiveResponse = [weak, status](const NSHTTPURLResponse& response) {
        *status = response.statusCode;
        if (PackageUpdateSheet* sheet = weak.get(); sheet && sheet->signatureData)
            sheet->signatureData->clear();
    };
    events.didReceiveData = [weak](std::string_view piece) {
        if (PackageUpdateSheet* sheet = weak.get(); sheet && sheet->signatureData)
            sheet->signatureData->append(piece);
    };
    events.didFinish = [weak, status](const std::optional<NSError>& failure) {
        if (PackageUpdateSheet* sheet = weak.get())
            sheet->signatureFinished(!failure && *status >= 200 && *status <= 299);
    };
    packageConnection = NSURLConnection::start(request, std::move(events));
}

void PackageUpdateSheet::signatureFinished(bool received) {
    Ref<PackageUpdateSheet> self(this);
    packageConnection.reset();
    // A missing signature does not stop the rename below: verifyPackage finds no signature, logs
    // it, and finishedDownloading deletes the package.
    if (!received)
        signatureData.reset();
    const std::string path = savedPath();
    if (path.empty() || packageFile < 0) {
        finishedDownloading(false);
        return;
    }
    // The complete package takes its name in one step.
    const bool flushed = ::fsync(packageFile) == 0;
    closeTemporaryFile(Temporary::kKeep);
    if (!flushed || ::rename(DevicePaths::map(temporaryFile).c_str(), DevicePaths::map(path).c_str()) != 0) {
        NSLog("Package update: cannot write %s", path.c_str());
        finishedDownloading(false);
        return;
    }
    // The file now bears the package's name; clearing this keeps later clean-up from trying to
    // delete the old path.
    temporaryFile.clear();
    finishedDownloading(true);
}
