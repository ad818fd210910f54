#pragma once
// The abstract social service: the identity of a service kind, its archive
// file with the login record, its requests in flight, the account and feed
// operations every concrete service overrides, and (SSocialNetworkService+
// DataHandler.cpp) the JSON handling and merging they share.
//
// A service kind is described by its SServiceClass (identifier, name, logo,
// archived class name, how to make one, and the lock that serialises its
// archive). The archive is "SSocial<identifier>.qmo" in the folder
// "Socializer" of the Documents folder: a keyed archive whose root is the
// service, holding only "loginDetails". The access token of the record is
// kept in the keychain entry of the service's identifier. Reading treats the
// file as untrusted: a damaged or hostile file counts as no file. A token
// still found in an old archive is moved to the keychain and the archive
// rewritten at once (at every load until that succeeds). A save writes the
// keychain first and the archive only once the keychain holds the token; it
// answers NO, the archive left as it was, when the keychain cannot take the
// token or the archive cannot be written.
//
// The operations of the abstract service write "<name>: Not implemented;"
// to the log and return nothing; they call no callback.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Entities/SPost.h"
#include "SLoginDetails.h"
#include "SSocialTypes.h"
#include "Socializer Helpers/NSThreadSafeMutableArray.h"

class SSocialNetworkService;

struct SServiceClass {
    int32_t serviceIdentifier;
    const char* serviceName;
    std::optional<std::string> serviceLogoUrl;
    // The name the archive records the service under.
    const char* className;
    // The class of its login record in the archive.
    const char* loginDetailsClassName;
    Ref<SSocialNetworkService> (*make)();
    // Held around every read and write of the archive and its keychain entry.
    mutable std::mutex lock;
};

class SSocialNetworkService : public Object, public NSCoding {
    OBJECT_CLASS(SSocialNetworkService, Object)
public:
    static constexpr const char* kKeychainService = "com.velqo.Socializer";
    static constexpr int32_t kJsonErrorCode = 87333;

    SSocialNetworkService();
    // Sets the service up; a restored service runs it before its decoding.
    virtual void init() {}
    virtual void initWithCoder(NSKeyedUnarchiver& coder);
    void encodeWithCoder(NSKeyedArchiver& coder) const override;

    NSThreadSafeMutableArray& activeRequests() { return *_activeRequests; }
    bool hasActiveRequests() const { return _activeRequests->count() > 0; }
    void addActiveRequest(Object* request);
    void removeActiveRequest(Object* request);
    // Cancels a request that can be cancelled (an operation) and forgets it.
    bool cancelRequest(Object* request);

    virtual bool shouldLogin() const;
    virtual void login(SLoginCallback callback);
    virtual void logout(SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> getLoginUserInfo(SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> getUserInfo(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> addUserAsFriendOrFollower(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> getFriends(Ref<SUser> user, std::optional<std::string> page, SStartedCallback started,
                                   SFinishedCallback finished);
    virtual Ref<Object> searchUsers(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex,
                                    int32_t pageCount, SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> searchPosts(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex,
                                    int32_t pageCount, std::optional<std::string> sinceId,
                                    std::optional<std::string> beforeId, SStartedCallback started,
                                    SFinishedCallback finished);
    virtual Ref<Object> getHomeFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                                     std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                     SStartedCallback started, SFinishedCallback finished);
    virtual Ref<Object> getUserFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                                     std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                     SStartedCallback started, SFinishedCallback finished);

    Ref<SLoginDetails> loginDetails() const;
    void setLoginDetails(Ref<SLoginDetails> details);

    // Identity of the service kind.
    static const SServiceClass& baseClass();
    virtual const SServiceClass& serviceClass() const { return baseClass(); }
    int32_t identifier() const { return serviceClass().serviceIdentifier; }

    // The archive file of the kind; asking creates its folder.
    static std::string serviceFilename(const SServiceClass& cls);
    // The archived service, or null when there is no usable file.
    static Ref<SSocialNetworkService> loadFromFile(const SServiceClass& cls);
    // Writes the keychain entry and then the archive; whether both were.
    static bool saveToFile(const SServiceClass& cls, const SSocialNetworkService& service);

    // ---- JSON handling and merging
    // The operations that need no service are static, so that they can be
    // driven with bytes alone.
    template <class T>
    Ref<T> createSEntity(const SJSON* element) const {
        return SEntity::createEntity<T>(identifier(), element);
    }
    // An object with an "error" member (any value) or an "errors" list; a
    // text containing "error".
    static bool isErrorElement(const SJSON* element);
    // The error an error element reports: code 87333, its message as the
    // domain (of "errors", the first item's).
    static NSError jsonErrorOf(const SJSON& element);
    // A body parsed (NSJSONSerialization: an object or an array, nested no
    // deeper than its limit) and judged: the value when it is data; otherwise
    // the error is written (the reader's for a malformed body, the answer's
    // own for an error element), the failure logged (kind and size only) and
    // nothing is answered.
    static std::optional<SJSON> parseAnswer(const char* what, const std::string& body,
                                            std::optional<NSError>& error);
    static void updateEntityWithJsonElement(const SJSON* element, SEntity& entity, std::optional<NSError>& error);
    // Writes `error` only on failure.
    static void updateEntityWithJsonData(const std::string& body, SEntity& entity, std::optional<NSError>& error);
    // Entities of class T for the service `serviceId`: one per item of an
    // array, else one for the element itself.
    template <class T>
    static std::vector<Ref<SEntity>> deserializeJsonElement(int32_t serviceId, const SJSON* element,
                                                            std::optional<NSError>& error) {
        std::vector<Ref<SEntity>> list;
        if (element && element->is_array()) {
            for (const SJSON& item : *element)
                list.push_back(SEntity::createEntity<T>(serviceId, &item));
        } else {
            list.push_back(SEntity::createEntity<T>(serviceId, element));
        }
        return list;
    }
    template <class T>
    std::vector<Ref<SEntity>> deserializeJsonElement(const SJSON* element, std::optional<NSError>& error) const {
        return deserializeJsonElement<T>(identifier(), element, error);
    }
    template <class T>
    static std::optional<std::vector<Ref<SEntity>>> deserializeJsonData(int32_t serviceId, const std::string& body,
                                                                        std::optional<NSError>& error) {
        auto value = parseAnswer("deserializeJsonData", body, error);
        if (!value)
            return std::nullopt;
        return deserializeJsonElement<T>(serviceId, &*value, error);
    }
    template <class T>
    std::optional<std::vector<Ref<SEntity>>> deserializeJsonData(const std::string& body,
                                                                 std::optional<NSError>& error) const {
        return deserializeJsonData<T>(identifier(), body, error);
    }
    // Merges new posts into held posts (newest first, changed in place);
    // answers how many were added. The positions each got at its insertion
    // go to addedIndexes.
    static std::size_t mergePostsByDate(const SPost::PostList& newPosts, SPost::PostList& posts,
                                        std::set<int32_t>& addedIndexes);
    // The same by ascending Id.
    static std::size_t mergeEntitiesByID(const std::vector<Ref<SEntity>>& newEntities,
                                         std::vector<Ref<SEntity>>& entities, std::set<int32_t>& addedIndexes);
    virtual std::optional<std::string> getSinceIdForPosts(const SPost::PostList& posts) const { return std::nullopt; }
    virtual std::optional<std::string> getBeforeIdForPosts(const SPost::PostList& posts) const { return std::nullopt; }

protected:
    static void notImplemented(const char* name);

private:
    mutable std::mutex detailsMutex;
    Ref<SLoginDetails> _loginDetails;
    Ref<NSThreadSafeMutableArray> _activeRequests;
};

// Throws std::invalid_argument("Missing user info").
[[noreturn]] void throwMissingUserInfo();
