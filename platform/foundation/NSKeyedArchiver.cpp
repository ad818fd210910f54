/*
 * Writes an object graph as a binary property list in the keyed-archive layout and reads it back.
 * Objects lie in one flat table and refer to each other by UID, an index into that table. Encoding
 * adds an entry for an object and lets the object encode its own fields; decoding follows a UID,
 * picks a factory by class name and lets it read the fields. Both sides hold a current dictionary,
 * which the keys refer to and which is switched around each nested object. A fault met while
 * decoding objects sets a flag that voids the whole result.
 */
#include "foundation/NSKeyedArchiver.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "foundation/NSDate.h"
#include "foundation/PropertyList.h"
#include "runtime/Class.h"

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// The class without a superclass is written as NSObject, whatever its own name is.
std::string archivedClassName(const Class* cls) {
    return cls->superclass() ? cls->name() : std::string("NSObject");
}

}  // namespace

// ---------------------------------------------------------------- archiving

struct NSKeyedArchiver::State {
    // Owns the table and the nodes appended to it until the finished archive takes it over.
    PlistHandle objects{plist_new_array()};
    std::vector<plist_t> current;  // the dictionaries being filled, innermost last
    std::map<std::string, uint64_t> classUIDs;

    // The table takes ownership of the node, and its index becomes the UID. The caller may go on
    // filling the node through its own pointer.
    uint64_t append(plist_t node) {
        plist_array_append_item(objects.get(), node);
        return plist_array_get_size(objects.get()) - 1;
    }
    uint64_t classUID(const std::string& name, const std::vector<std::string>& chain) {
        // A class is described once per archive and shared by its instances. The look-up is by
        // name alone, so the chain matters only the first time.
        if (auto it = classUIDs.find(name); it != classUIDs.end())
            return it->second;
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(name.c_str()));
        plist_t classes = plist_new_array();
        for (const auto& n : chain)
            plist_array_append_item(classes, plist_new_string(n.c_str()));
        plist_dict_set_item(dict, "$classes", classes);
        return classUIDs[name] = append(dict);
    }
    void set(const std::string& key, plist_t value) { plist_dict_set_item(current.back(), key.c_str(), value); }
};

NSKeyedArchiver::NSKeyedArchiver() : state(new State) {}
NSKeyedArchiver::~NSKeyedArchiver() { delete state; }

std::optional<std::string> NSKeyedArchiver::archivedDataWithRootObject(const Object& root) {
    // An object that cannot encode itself is refused here as the root, but encodeObject leaves it
    // out without a word when it is nested.
    if (!dynamic_cast<const NSCoding*>(&root))
        return std::nullopt;
    NSKeyedArchiver coder;
    // This must be the first entry, because UID 0 stands for null both in encodeURL and in the
    // decoder.
    coder.state->append(plist_new_string("$null"));
    plist_t top = plist_new_dict();
    coder.state->current.push_back(top);
    coder.encodeObject(&root, "root");
    coder.state->current.pop_back();

    PlistHandle archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(archive.get(), "$top", top);
    // Ownership passes to the archive; without release the table would be freed twice.
    plist_dict_set_item(archive.get(), "$objects", coder.state->objects.release());
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::string out(bytes, length);
    std::free(bytes);
    return out;
}

// A null object, or one without NSCoding, writes nothing, so its key is absent and decodes as
// null. Each call adds a new entry: an object encoded twice is stored twice, and the graph must
// hold no cycles.
void NSKeyedArchiver::encodeObject(const Object* object, const std::string& key) {
    auto coding = dynamic_cast<const NSCoding*>(object);
    if (!coding)
        return;
    std::vector<std::string> chain;
    for (const Class* cls = &object->getClass(); cls; cls = cls->superclass())
        chain.push_back(archivedClassName(cls));
    plist_t dict = plist_new_dict();
    // The entry is added before the fields are encoded, so an object's UID is lower than those of
    // the objects inside it: the root gets 1, right after "$null".
    const uint64_t uid = state->append(dict);
    // The reference belongs in the enclosing dictionary, so it is set before the object's own
    // becomes current.
    state->set(key, plist_new_uid(uid));
    state->current.push_back(dict);
    coding->encodeWithCoder(*this);
    state->current.pop_back();
    plist_dict_set_item(dict, "$class", plist_new_uid(state->classUID(chain.front(), chain)));
}

void NSKeyedArchiver::encodeString(const std::optional<std::string>& text, const std::string& key) {
    if (text)
        state->set(key, plist_new_uid(state->append(plist_new_string(text->c_str()))));
}

void NSKeyedArchiver::encodeDate(const std::optional<double>& date, const std::string& key) {
    if (!date)
        return;
    plist_t dict = plist_new_dict();
    // Callers count from 1970 and the archive from 2001, so 978307200 is stored as 0.
    plist_dict_set_item(dict, "NS.time", plist_new_real(*date - NSDate::kIntervalFrom1970To2001));
    plist_dict_set_item(dict, "$class", plist_new_uid(state->classUID("NSDate", {"NSDate", "NSObject"})));
    state->set(key, plist_new_uid(state->append(dict)));
}

void NSKeyedArchiver::encodeURL(const std::optional<std::string>& url, const std::string& key) {
    if (!url)
        return;
    plist_t dict = plist_new_dict();
    // UID 0 says there is no base address; the whole text goes into NS.relative.
    plist_dict_set_item(dict, "NS.base", plist_new_uid(0));
    plist_dict_set_item(dict, "NS.relative", plist_new_uid(state->append(plist_new_string(url->c_str()))));
    plist_dict_set_item(dict, "$class", plist_new_uid(state->classUID("NSURL", {"NSURL", "NSObject"})));
    state->set(key, plist_new_uid(state->append(dict)));
}

// -------------------------------------------------------------- unarchiving

// The archive is read by the one property-list reader, with its budget; the
// decoding then works on the values it gives.
struct NSKeyedUnarchiver::State {
    // The pointers below lead into this value, apart from the class table, which stays the
    // caller's.
    PlistValue archive;
    const PlistArray* objects = nullptr;
    const Factories* classes = nullptr;
    const PlistValue* current = nullptr;  // the dictionary of the object being decoded
    std::set<uint64_t> inProgress;
    int depth = 0;
    bool failed = false;

    static const PlistValue& none() {
        static const PlistValue value;
        return value;
    }
    // The object-table entry of a UID, or null when it is beyond the table.
    const PlistValue* object(uint32_t uid) const { return uid < objects->size() ? &(*objects)[uid] : nullptr; }
    // The object-table entry a UID names; null for a bad UID (which fails).
    const PlistValue* entry(const PlistValue& uidNode) {
        // An absent reference is no fault, but a value that is no UID or points beyond the table
        // fails the archive.
        if (uidNode.isNone())
            return nullptr;
        const std::optional<uint32_t> uid = uidNode.uid();
        const PlistValue* found = uid ? object(*uid) : nullptr;
        if (!found)
            failed = true;
        return found;
    }
    const PlistValue& member(const std::string& key) const { return current ? (*current)[key] : none(); }
    static std::optional<std::string> stringOf(const PlistValue* node) {
        if (!node || !node->string())
            return std::nullopt;
        return *node->string();
    }
    // The "$classname" of an object dictionary; nullopt when malformed.
    std::optional<std::string> classNameOf(const PlistValue& dict) {
        const PlistValue* cls = entry(dict["$class"]);
        if (!cls || !cls->dictionary())
            return std::nullopt;
        return stringOf(&(*cls)["$classname"]);
    }
    // The entry under a key, resolved through its UID (const: never fails).
    const PlistValue* resolved(const std::string& key) const {
        const std::optional<uint32_t> uid = member(key).uid();
        // A missing key, a value that is no UID and the "$null" entry all read as absent.
        if (!uid || *uid == 0)
            return nullptr;
        return object(*uid);
    }
    // Does the work of classNameOf without setting the failure flag, so the const decoding methods
    // can use it.
    std::optional<std::string> classNameOfConst(const PlistValue& dict) const {
        const std::optional<uint32_t> uid = dict["$class"].uid();
        const PlistValue* cls = uid ? object(*uid) : nullptr;
        if (!cls || !cls->dictionary())
            return std::nullopt;
        return stringOf(&(*cls)["$classname"]);
    }
};

NSKeyedUnarchiver::NSKeyedUnarchiver() : state(new State) {}
NSKeyedUnarchiver::~NSKeyedUnarchiver() { delete state; }

Ref<Object> NSKeyedUnarchiver::unarchiveObjectWithData(const std::string& bytes, const Factories& classes) {
    // The size is bounded and the binary header checked before any parsing is done.
    if (bytes.size() < 8 || bytes.size() > kMaxBytes || bytes.compare(0, 8, "bplist00") != 0)
        return nullptr;
    std::optional<PlistValue> parsed = PropertyList::parse(bytes);
    if (!parsed || !parsed->dictionary())
        return nullptr;
    NSKeyedUnarchiver coder;
    State& s = *coder.state;
    // The value must be in its final place before pointers into it are taken below.
    s.archive = std::move(*parsed);
    if (State::stringOf(&s.archive["$archiver"]) != "NSKeyedArchiver")
        return nullptr;
    const PlistValue& top = s.archive["$top"];
    s.objects = s.archive["$objects"].array();
    if (!s.objects || !top.dictionary())
        return nullptr;
    s.classes = &classes;
    s.current = &top;
    Ref<Object> root = coder.decodeObject("root");
    // The flag is checked once more here, so a fault in a nested object voids the root even if its
    // factory ignored the null it got.
    return s.failed ? nullptr : root;
}

bool NSKeyedUnarchiver::containsValueForKey(const std::string& key) const { return !state->member(key).isNone(); }

// Null has two meanings: an absent key or UID 0 is an ordinary null, while anything malformed also
// sets the failure flag. Once that is set, further calls return null at once.
Ref<Object> NSKeyedUnarchiver::decodeObject(const std::string& key) {
    State& s = *state;
    const PlistValue& uidNode = s.member(key);
    if (s.failed || uidNode.isNone())
        return nullptr;
    const std::optional<uint32_t> uid = uidNode.uid();
    if (!uid) {
        s.failed = true;
        return nullptr;
    }
    if (*uid == 0)
        return nullptr;  // "$null"
    const PlistValue* dict = s.entry(uidNode);
    // The set holds the objects being decoded right now, so a reference back to an enclosing one
    // fails instead of recursing without end. A second reference to a finished object is allowed
    // and builds a separate object.
    if (!dict || !dict->dictionary() || s.inProgress.count(*uid) || s.depth >= kMaxDepth) {
        s.failed = true;
        return nullptr;
    }
    auto name = s.classNameOf(*dict);
    // The archive only names a class; what can be built is limited to the caller's factories, and
    // an unknown name fails the archive.
    auto factory = name ? s.classes->find(*name) : s.classes->end();
    if (factory == s.classes->end()) {
        s.failed = true;
        return nullptr;
    }
    // The enclosing dictionary is put back afterwards, so the outer factory can go on reading its
    // own keys.
    const PlistValue* outer = s.current;
    s.current = dict;
    s.inProgress.insert(*uid);
    ++s.depth;
    Ref<Object> made = factory->second(*this);
    --s.depth;
    s.inProgress.erase(*uid);
    s.current = outer;
    if (!made)
        s.failed = true;
    return s.failed ? nullptr : made;
}

// A malformed string, like a malformed date or URL, reads as absent and does not fail the archive;
// a factory that needs the value can return null to do so.
std::optional<std::string> NSKeyedUnarchiver::decodeString(const std::string& key) const {
    return State::stringOf(state->resolved(key));
}

std::optional<double> NSKeyedUnarchiver::decodeDate(const std::string& key) const {
    const PlistValue* dict = state->resolved(key);
    // A missing class name compares unequal to the text, so it is refused as well.
    if (!dict || !dict->dictionary() || state->classNameOfConst(*dict) != "NSDate")
        return std::nullopt;
    const std::optional<double> time = (*dict)["NS.time"].real();
    if (!time)
        return std::nullopt;
    // Undoes the shift made by encodeDate: a stored 0 comes back as 978307200.
    return *time + NSDate::kIntervalFrom1970To2001;
}

std::optional<std::string> NSKeyedUnarchiver::decodeURL(const std::string& key) const {
    const PlistValue* dict = state->resolved(key);
    if (!dict || !dict->dictionary() || state->classNameOfConst(*dict) != "NSURL")
        return std::nullopt;
    // NS.base is not looked at, which suits encodeURL, as it puts the whole address here.
    const std::optional<uint32_t> uid = (*dict)["NS.relative"].uid();
    if (!uid || *uid == 0)
        return std::nullopt;
    return State::stringOf(state->object(*uid));
}
