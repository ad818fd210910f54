#include "foundation/NSKeyedArchiver.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include "foundation/NSDate.h"
#include "runtime/Class.h"

namespace {

struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

std::string archivedClassName(const Class* cls) {
    return cls->superclass() ? cls->name() : std::string("NSObject");
}

}  // namespace

// ---------------------------------------------------------------- archiving

struct NSKeyedArchiver::State {
    PlistHandle objects{plist_new_array()};
    std::vector<plist_t> current;  // the dictionaries being filled, innermost last
    std::map<std::string, uint64_t> classUIDs;

    uint64_t append(plist_t node) {
        plist_array_append_item(objects.get(), node);
        return plist_array_get_size(objects.get()) - 1;
    }
    uint64_t classUID(const std::string& name, const std::vector<std::string>& chain) {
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
    if (!dynamic_cast<const NSCoding*>(&root))
        return std::nullopt;
    NSKeyedArchiver coder;
    coder.state->append(plist_new_string("$null"));
    plist_t top = plist_new_dict();
    coder.state->current.push_back(top);
    coder.encodeObject(&root, "root");
    coder.state->current.pop_back();

    PlistHandle archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(archive.get(), "$top", top);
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

void NSKeyedArchiver::encodeObject(const Object* object, const std::string& key) {
    auto coding = dynamic_cast<const NSCoding*>(object);
    if (!coding)
        return;
    std::vector<std::string> chain;
    for (const Class* cls = &object->getClass(); cls; cls = cls->superclass())
        chain.push_back(archivedClassName(cls));
    plist_t dict = plist_new_dict();
    const uint64_t uid = state->append(dict);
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
    plist_dict_set_item(dict, "NS.time", plist_new_real(*date - NSDate::kIntervalFrom1970To2001));
    plist_dict_set_item(dict, "$class", plist_new_uid(state->classUID("NSDate", {"NSDate", "NSObject"})));
    state->set(key, plist_new_uid(state->append(dict)));
}

void NSKeyedArchiver::encodeURL(const std::optional<std::string>& url, const std::string& key) {
    if (!url)
        return;
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "NS.base", plist_new_uid(0));
    plist_dict_set_item(dict, "NS.relative", plist_new_uid(state->append(plist_new_string(url->c_str()))));
    plist_dict_set_item(dict, "$class", plist_new_uid(state->classUID("NSURL", {"NSURL", "NSObject"})));
    state->set(key, plist_new_uid(state->append(dict)));
}

// -------------------------------------------------------------- unarchiving

struct NSKeyedUnarchiver::State {
    PlistHandle archive;
    plist_t objects = nullptr;
    const Factories* classes = nullptr;
    plist_t current = nullptr;  // the dictionary of the object being decoded
    std::set<uint64_t> inProgress;
    int depth = 0;
    bool failed = false;

    // The object-table entry a UID names; null for a bad UID (which fails).
    plist_t entry(plist_t uidNode) {
        if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID) {
            if (uidNode)
                failed = true;
            return nullptr;
        }
        uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        if (uid >= plist_array_get_size(objects)) {
            failed = true;
            return nullptr;
        }
        return plist_array_get_item(objects, static_cast<uint32_t>(uid));
    }
    plist_t member(const std::string& key) const {
        return current ? plist_dict_get_item(current, key.c_str()) : nullptr;
    }
    static std::optional<std::string> stringOf(plist_t node) {
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return std::nullopt;
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (!text)
            return std::nullopt;
        std::string out(text);
        std::free(text);
        return out;
    }
    // The "$classname" of an object dictionary; nullopt when malformed.
    std::optional<std::string> classNameOf(plist_t dict) {
        plist_t cls = entry(plist_dict_get_item(dict, "$class"));
        if (!cls || plist_get_node_type(cls) != PLIST_DICT)
            return std::nullopt;
        return stringOf(plist_dict_get_item(cls, "$classname"));
    }
    // The entry under a key, resolved through its UID (const: never fails).
    plist_t resolved(const std::string& key) const {
        plist_t node = member(key);
        if (!node || plist_get_node_type(node) != PLIST_UID)
            return nullptr;
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        if (uid == 0 || uid >= plist_array_get_size(objects))
            return nullptr;
        return plist_array_get_item(objects, static_cast<uint32_t>(uid));
    }
    std::optional<std::string> classNameOfConst(plist_t dict) const {
        plist_t uidNode = plist_dict_get_item(dict, "$class");
        if (!uidNode || plist_get_node_type(uidNode) != PLIST_UID)
            return std::nullopt;
        uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        if (uid >= plist_array_get_size(objects))
            return std::nullopt;
        plist_t cls = plist_array_get_item(objects, static_cast<uint32_t>(uid));
        if (plist_get_node_type(cls) != PLIST_DICT)
            return std::nullopt;
        return stringOf(plist_dict_get_item(cls, "$classname"));
    }
};

NSKeyedUnarchiver::NSKeyedUnarchiver() : state(new State) {}
NSKeyedUnarchiver::~NSKeyedUnarchiver() { delete state; }

Ref<Object> NSKeyedUnarchiver::unarchiveObjectWithData(const std::string& bytes, const Factories& classes) {
    if (bytes.size() < 8 || bytes.size() > kMaxBytes || bytes.compare(0, 8, "bplist00") != 0)
        return nullptr;
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    NSKeyedUnarchiver coder;
    coder.state->archive.reset(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return nullptr;
    if (State::stringOf(plist_dict_get_item(parsed, "$archiver")) != "NSKeyedArchiver")
        return nullptr;
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    plist_t top = plist_dict_get_item(parsed, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return nullptr;
    coder.state->objects = objects;
    coder.state->classes = &classes;
    coder.state->current = top;
    Ref<Object> root = coder.decodeObject("root");
    return coder.state->failed ? nullptr : root;
}

bool NSKeyedUnarchiver::containsValueForKey(const std::string& key) const { return state->member(key) != nullptr; }

Ref<Object> NSKeyedUnarchiver::decodeObject(const std::string& key) {
    State& s = *state;
    plist_t uidNode = s.member(key);
    if (s.failed || !uidNode)
        return nullptr;
    if (plist_get_node_type(uidNode) != PLIST_UID) {
        s.failed = true;
        return nullptr;
    }
    uint64_t uid = 0;
    plist_get_uid_val(uidNode, &uid);
    if (uid == 0)
        return nullptr;  // "$null"
    plist_t dict = s.entry(uidNode);
    if (!dict || plist_get_node_type(dict) != PLIST_DICT || s.inProgress.count(uid) || s.depth >= kMaxDepth) {
        s.failed = true;
        return nullptr;
    }
    auto name = s.classNameOf(dict);
    auto factory = name ? s.classes->find(*name) : s.classes->end();
    if (factory == s.classes->end()) {
        s.failed = true;
        return nullptr;
    }
    plist_t outer = s.current;
    s.current = dict;
    s.inProgress.insert(uid);
    ++s.depth;
    Ref<Object> made = factory->second(*this);
    --s.depth;
    s.inProgress.erase(uid);
    s.current = outer;
    if (!made)
        s.failed = true;
    return s.failed ? nullptr : made;
}

std::optional<std::string> NSKeyedUnarchiver::decodeString(const std::string& key) const {
    return State::stringOf(state->resolved(key));
}

std::optional<double> NSKeyedUnarchiver::decodeDate(const std::string& key) const {
    plist_t dict = state->resolved(key);
    if (!dict || plist_get_node_type(dict) != PLIST_DICT || state->classNameOfConst(dict) != "NSDate")
        return std::nullopt;
    plist_t time = plist_dict_get_item(dict, "NS.time");
    if (!time || plist_get_node_type(time) != PLIST_REAL)
        return std::nullopt;
    double seconds = 0;
    plist_get_real_val(time, &seconds);
    return seconds + NSDate::kIntervalFrom1970To2001;
}

std::optional<std::string> NSKeyedUnarchiver::decodeURL(const std::string& key) const {
    plist_t dict = state->resolved(key);
    if (!dict || plist_get_node_type(dict) != PLIST_DICT || state->classNameOfConst(dict) != "NSURL")
        return std::nullopt;
    plist_t relative = plist_dict_get_item(dict, "NS.relative");
    if (!relative || plist_get_node_type(relative) != PLIST_UID)
        return std::nullopt;
    uint64_t uid = 0;
    plist_get_uid_val(relative, &uid);
    if (uid == 0 || uid >= plist_array_get_size(state->objects))
        return std::nullopt;
    return State::stringOf(plist_array_get_item(state->objects, static_cast<uint32_t>(uid)));
}
