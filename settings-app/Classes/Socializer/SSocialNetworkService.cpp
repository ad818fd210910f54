/*
 * Gives the services a common base: default operations that only log, a list of running requests,
 * and the login record with its storage. The archive holds the record without its token, which is
 * kept in the keychain under the service's number; initWithCoder joins the two again. Loading and
 * saving take the class's lock, while saveLocked expects it to be held already, which lets a load
 * save at once when it finds a token in the file. The current record has a lock of its own,
 * detailsMutex.
 */
#include "SSocialNetworkService.h"

#include <stdexcept>

#include "Entities/Facebook/SFBUser.h"
#include "Entities/Twitter/STwitterUser.h"
#include "STwitterLoginDetails.h"
#include "foundation/NSBlockOperation.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "security/SecKeychain.h"

namespace {

// The named folder of the Documents folder, made when missing.
std::string documentsPath(const std::string& name, bool forceCreate) {
    const auto folders = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    const std::string path = (folders.empty() ? std::string("/var/mobile/Documents") : folders.front()) + "/" + name;
    // A folder that cannot be made is only logged and the path is still returned, so the failure
    // shows in the read or write that follows.
    if (forceCreate && !NSFileManager::fileExistsAtPath(path) && !NSFileManager::createDirectoryAtPath(path, true))
        NSLog("Socializer: cannot make the folder %s", path.c_str());
    return path;
}

// Builds a maker for one archived class: the object is created first and then reads its own
// fields, so T needs an initWithCoder and must be constructible without arguments.
template <class T>
NSKeyedUnarchiver::Factory entityFactory() {
    return [](NSKeyedUnarchiver& coder) -> Ref<Object> {
        auto made = make<T>();
        made->initWithCoder(coder);
        return made;
    };
}

// Saves with the class's lock already held. A token goes into the keychain
// before the archive that no longer carries it is written, and an entry is
// removed only once the archive that needed it is gone: a failure on the way
// never leaves a token in neither place.
bool saveLocked(const SServiceClass& cls, const SSocialNetworkService& service) {
    const std::string path = SSocialNetworkService::serviceFilename(cls);
    const std::string account = std::to_string(cls.serviceIdentifier);
    // Holding a counted reference here keeps the record alive through the keychain write, even if
    // another thread replaces it in the service.
    Ref<SLoginDetails> details = service.loginDetails();
    // An empty token counts as a token, as it does in isSessionValid.
    const bool hasToken = details && details->accessToken();
    if (hasToken &&
        !SecKeychain::setPassword(*details->accessToken(), SSocialNetworkService::kKeychainService, account)) {
        NSLog("Socializer: cannot keep the token of %s in the keychain; its archive stays as it was", cls.serviceName);
        return false;
    }
    auto bytes = NSKeyedArchiver::archivedDataWithRootObject(service);
    const bool written = bytes && NSFileManager::writeAtomically(path, *bytes);
    if (!written) {
        NSLog("Socializer: cannot write the archive of %s", cls.serviceName);
        return false;
    }
    // An entry left behind would be given back to the record at the next load, so it is removed
    // when there is no token. If the removal fails, that is logged and the save still returns
    // true, as the archive is already written.
    if (!hasToken && !SecKeychain::deletePassword(SSocialNetworkService::kKeychainService, account))
        NSLog("Socializer: cannot remove the keychain entry of %s", cls.serviceName);
    return true;
}

}  // namespace

void throwMissingUserInfo() { throw std::invalid_argument("Missing user info"); }

SSocialNetworkService::SSocialNetworkService() : _activeRequests(make<NSThreadSafeMutableArray>()) {}

const SServiceClass& SSocialNetworkService::baseClass() {
    // Built on the first call and shared from then on. loadFromFile compares class records by
    // address, so a class has to return the same object each time.
    static const SServiceClass cls{INT32_MAX,       "Unknown", std::nullopt, "SSocialNetworkService", "SLoginDetails",
                                   [] { return make<SSocialNetworkService>(); }, {}};
    return cls;
}

void SSocialNetworkService::initWithCoder(NSKeyedUnarchiver& coder) {
    init();
    auto details = dynamicRef<SLoginDetails>(coder.decodeObject("loginDetails"));
    // The account number is the one saveLocked stores under. A token that came from the archive is
    // kept, because it has not been moved yet and the keychain may have nothing for it.
    if (details && !details->tokenFromArchive())
        details->setAccessToken(
            SecKeychain::passwordForService(kKeychainService, std::to_string(serviceClass().serviceIdentifier)));
    setLoginDetails(details);
}

void SSocialNetworkService::encodeWithCoder(NSKeyedArchiver& coder) const {
    // The lock is held only while the reference is copied, so the encoding itself runs outside it.
    Ref<SLoginDetails> details = loginDetails();
    coder.encodeObject(details.get(), "loginDetails");
}

void SSocialNetworkService::addActiveRequest(Object* request) {
    // Null is ignored, so the null result of a default operation can be passed straight in.
    if (request)
        _activeRequests->addObject(Ref<Object>(request));
}

void SSocialNetworkService::removeActiveRequest(Object* request) { _activeRequests->removeObject(request); }

bool SSocialNetworkService::cancelRequest(Object* request) {
    // The cast also yields null for a null request, so that and an object of another kind both
    // return false and leave the list as it was.
    auto operation = dynamic_cast<NSBlockOperation*>(request);
    if (!operation)
        return false;
    // Cancelled before it is removed, since the list may hold the last reference to the operation.
    operation->cancel();
    removeActiveRequest(request);
    return true;
}

bool SSocialNetworkService::shouldLogin() const {
    Ref<SLoginDetails> details = loginDetails();
    // No record and a record without a valid session are treated alike: both call for a login.
    return !details || !details->isSessionValid();
}

Ref<SLoginDetails> SSocialNetworkService::loginDetails() const {
    // The caller gets its own counted reference, which stays valid if the record is replaced right
    // after the lock is released.
    std::lock_guard lock(detailsMutex);
    return _loginDetails;
}

void SSocialNetworkService::setLoginDetails(Ref<SLoginDetails> details) {
    // The lock guards which record is held, not the fields inside that record.
    std::lock_guard lock(detailsMutex);
    _loginDetails = std::move(details);
}

// The default operations never call the callbacks they are given: this log line, and a null result
// where one is returned, are the only signs.
void SSocialNetworkService::notImplemented(const char* name) { NSLog("%s: Not implemented;", name); }

void SSocialNetworkService::login(SLoginCallback) { notImplemented("-[SSocialNetworkService login:]"); }

void SSocialNetworkService::logout(SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService logout:finished:]");
}

Ref<Object> SSocialNetworkService::getLoginUserInfo(SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService getLoginUserInfo:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::getUserInfo(Ref<SUser>, SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService getUserInfo:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::addUserAsFriendOrFollower(Ref<SUser>, SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService addUserAsFriendOrFollower:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::getFriends(Ref<SUser>, std::optional<std::string>, SStartedCallback,
                                              SFinishedCallback) {
    notImplemented("-[SSocialNetworkService getFriends:page:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::searchUsers(std::optional<std::string>, int32_t, int32_t, int32_t,
                                               SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService searchUsers:resultsType:pageIndex:pageCount:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::searchPosts(std::optional<std::string>, int32_t, int32_t, int32_t,
                                               std::optional<std::string>, std::optional<std::string>,
                                               SStartedCallback, SFinishedCallback) {
    notImplemented(
        "-[SSocialNetworkService searchPosts:resultsType:pageIndex:pageCount:sinceId:beforeId:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::getHomeFeeds(Ref<SUser>, int32_t, int32_t, std::optional<std::string>,
                                                std::optional<std::string>, SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService getHomeFeeds:pageIndex:pageCount:sinceId:beforeId:started:finished:]");
    return nullptr;
}

Ref<Object> SSocialNetworkService::getUserFeeds(Ref<SUser>, int32_t, int32_t, std::optional<std::string>,
                                                std::optional<std::string>, SStartedCallback, SFinishedCallback) {
    notImplemented("-[SSocialNetworkService getUserFeeds:pageIndex:pageCount:sinceId:beforeId:started:finished:]");
    return nullptr;
}

std::string SSocialNetworkService::serviceFilename(const SServiceClass& cls) {
    // Identifier 1000, for example, gives SSocial1000.qmo in the Socializer folder. The number
    // alone tells the files apart, so it must differ between services.
    return documentsPath("Socializer", true) + "/SSocial" + std::to_string(cls.serviceIdentifier) + ".qmo";
}

Ref<SSocialNetworkService> SSocialNetworkService::loadFromFile(const SServiceClass& cls) {
    // Held until the end, including the save further down, which is why that step uses saveLocked
    // and not saveToFile, which takes this lock itself.
    std::lock_guard lock(cls.lock);
    const std::string path = serviceFilename(cls);
    // A file too large for an archive is not read; it counts as a damaged one.
    bool tooLarge = false;
    auto bytes = NSFileManager::contentsAtPath(path, NSKeyedUnarchiver::kMaxBytes, &tooLarge);
    // With no file there is nothing to restore, and null is returned without a log line. An
    // oversized file goes on, so that it meets the same check and message as a damaged one.
    if (!bytes && !tooLarge)
        return nullptr;
    // Ties the class names found in an archive to their makers: the service, its login record and
    // the kinds of user a record can hold. The record's maker is chosen by name, with
    // SLoginDetails for anything but STwitterLoginDetails. The service's maker captures cls by
    // reference, which works because the table lives only during this call.
    const NSKeyedUnarchiver::Factories classes = {
        {cls.className,
         [&cls](NSKeyedUnarchiver& coder) -> Ref<Object> {
             Ref<SSocialNetworkService> service = cls.make();
             service->initWithCoder(coder);
             return service;
         }},
        {cls.loginDetailsClassName, std::string(cls.loginDetailsClassName) == "STwitterLoginDetails"
                                        ? entityFactory<STwitterLoginDetails>()
                                        : entityFactory<SLoginDetails>()},
        {"SUser", entityFactory<SUser>()},
        {"SFBUser", entityFactory<SFBUser>()},
        {"STwitterUser", entityFactory<STwitterUser>()},
    };
    auto service =
        dynamicRef<SSocialNetworkService>(NSKeyedUnarchiver::unarchiveObjectWithData(bytes.value_or(""), classes));
    // The address comparison turns away an archive that decoded into a service of another class,
    // whose own number would lead to a different file and keychain account.
    if (!service || &service->serviceClass() != &cls) {
        NSLog("Socializer: the archive of %s cannot be read; starting without it", cls.serviceName);
        return nullptr;
    }
    Ref<SLoginDetails> details = service->loginDetails();
    // encodeWithCoder leaves the token out, so after one successful save the file no longer has
    // it; the next load takes it from the keychain and skips this step.
    if (details && details->tokenFromArchive()) {
        // A token in clear in the file: into the keychain, then out of the
        // file; it stays where it is until the keychain can take it.
        if (!saveLocked(cls, *service))
            NSLog("Socializer: the token of %s stays in its archive for now", cls.serviceName);
    }
    return service;
}

bool SSocialNetworkService::saveToFile(const SServiceClass& cls, const SSocialNetworkService& service) {
    // A save waits for a load or save of the same class, while other classes have their own locks.
    // cls decides the file and the keychain account, so it must be the service's own class;
    // loadFromFile refuses an archive where the two differ.
    std::lock_guard lock(cls.lock);
    return saveLocked(cls, service);
}
