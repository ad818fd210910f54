#pragma once
// Keyed archives: an object graph as a binary property list in the device's
// keyed-archive layout ("$archiver", "$version", "$top" with "root",
// "$objects" with "$null" first; objects refer to each other by UID, and
// each object names its class through a "$class" entry).
//
// Archiving: an object that adopts NSCoding writes its fields with the
// encode operations; its class and superclass names come from its runtime
// class, the root "Object" being written as "NSObject".
//
// Unarchiving treats the bytes as untrusted: the property-list reader reads
// them, with its budget on what they expand to (PropertyList::parse); only
// the classes the caller names can be made, every UID is checked against the
// object table, an object that refers back to itself through its own fields
// and a graph deeper than kMaxDepth are refused, and any refusal ends the
// whole decoding with nothing. Texts, dates and URLs of the wrong type read
// as absent.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/Ref.h"

class NSKeyedArchiver;
class NSKeyedUnarchiver;

class NSCoding {
public:
    virtual ~NSCoding() = default;
    virtual void encodeWithCoder(NSKeyedArchiver& coder) const = 0;
};

class NSKeyedArchiver {
public:
    // The archive of the root object; nullopt when it does not adopt NSCoding.
    [[nodiscard]] static std::optional<std::string> archivedDataWithRootObject(const Object& root);

    // An absent value writes nothing under the key.
    void encodeObject(const Object* object, const std::string& key);
    void encodeString(const std::optional<std::string>& text, const std::string& key);
    // Seconds since 1970; stored as the device stores dates (since 2001).
    void encodeDate(const std::optional<double>& date, const std::string& key);
    void encodeURL(const std::optional<std::string>& url, const std::string& key);

    NSKeyedArchiver(const NSKeyedArchiver&) = delete;
    NSKeyedArchiver& operator=(const NSKeyedArchiver&) = delete;
    ~NSKeyedArchiver();

private:
    NSKeyedArchiver();
    struct State;
    State* state;
};

class NSKeyedUnarchiver {
public:
    static constexpr int kMaxDepth = 16;
    static constexpr std::size_t kMaxBytes = 1 << 20;

    // Makes an object of a named class from the coder, positioned on that
    // object's fields; null refuses the object.
    using Factory = std::function<Ref<Object>(NSKeyedUnarchiver& coder)>;
    using Factories = std::map<std::string, Factory>;

    // The root object, or null when the bytes are no keyed archive, name a
    // class outside `classes`, or break any of the rules above.
    [[nodiscard]] static Ref<Object> unarchiveObjectWithData(const std::string& bytes, const Factories& classes);

    bool containsValueForKey(const std::string& key) const;
    // Null when absent or refused; a refusal also fails the whole decoding.
    Ref<Object> decodeObject(const std::string& key);
    std::optional<std::string> decodeString(const std::string& key) const;
    std::optional<double> decodeDate(const std::string& key) const;
    std::optional<std::string> decodeURL(const std::string& key) const;

    NSKeyedUnarchiver(const NSKeyedUnarchiver&) = delete;
    NSKeyedUnarchiver& operator=(const NSKeyedUnarchiver&) = delete;
    ~NSKeyedUnarchiver();

private:
    NSKeyedUnarchiver();
    struct State;
    State* state;
};
