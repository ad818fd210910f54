// Writes the social library's archive fixtures, laid out by hand with
// libplist in the device's keyed-archive form (not through the library's own
// archiver, which the fixtures check):
//     make-social-archive-fixtures OUT_DIR
// OUT_DIR/SSocial1000.qmo         a Facebook login record (no token in it)
// OUT_DIR/SSocial1000-legacy.qmo  the same with a clear-text "accessToken"
// OUT_DIR/SSocial1001.qmo         a Twitter login record
// The committed copies are in tests/socializer/fixtures; the values are
// the ones ArchiveFixtureTests.cpp expects.

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Seconds since 2001-01-01 00:00:00 UTC, as the device stores a date:
// 2100-01-01 00:00:00.25 UTC.
constexpr double kExpiryNSTime = 3124137600.25;

// Builds the flat object table of one keyed archive. An object's UID is its index in the table,
// and fields name other objects by UID, so whatever a field refers to is added before the object
// holding it. The order of use is leaves first, root last, then a single write().
class Archive {
public:
    // The "$null" entry has to come first, because UID 0 stands for nil in a keyed archive; url()
    // refers to it.
    Archive() : objects(plist_new_array()) { add(plist_new_string("$null")); }

    // An object: its fields (each already a UID or a plain value) and its class chain.
    uint64_t object(const std::vector<std::pair<std::string, plist_t>>& fields, const std::vector<std::string>& chain) {
        // The dictionary takes over the nodes passed as fields, so a node may be used in one
        // object only and must not be freed by the caller.
        plist_t dict = plist_new_dict();
        for (const auto& [key, value] : fields)
            plist_dict_set_item(dict, key.c_str(), value);
        // classUID may append the class's own entry here, before this object is added, so the
        // object's UID is taken only afterwards, in add().
        plist_dict_set_item(dict, "$class", plist_new_uid(classUID(chain)));
        return add(dict);
    }
    plist_t text(const std::string& s) { return plist_new_uid(add(plist_new_string(s.c_str()))); }
    plist_t date(double nsTime) {
        return plist_new_uid(object({{"NS.time", plist_new_real(nsTime)}}, {"NSDate", "NSObject"}));
    }
    // An absolute URL has no base, hence the reference to UID 0.
    plist_t url(const std::string& s) {
        return plist_new_uid(object({{"NS.base", plist_new_uid(0)}, {"NS.relative", text(s)}}, {"NSURL", "NSObject"}));
    }

    // Wraps the table with its header and root reference and saves it as a binary plist. It gives
    // the table away, so it can be called only once, as the last step.
    bool write(uint64_t rootUID, const std::string& path) {
        plist_t archive = plist_new_dict();
        plist_dict_set_item(archive, "$archiver", plist_new_string("NSKeyedArchiver"));
        plist_dict_set_item(archive, "$version", plist_new_uint(100000));
        plist_t top = plist_new_dict();
        plist_dict_set_item(top, "root", plist_new_uid(rootUID));
        plist_dict_set_item(archive, "$top", top);
        plist_dict_set_item(archive, "$objects", objects);
        // The archive dictionary owns the table from here on and frees it below; clearing the
        // pointer keeps the destructor from freeing it again.
        objects = nullptr;
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(archive, &bytes, &length);
        plist_free(archive);
        if (!bytes)
            return false;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes, length);
        std::free(bytes);
        // False if the file could not be opened or did not take the bytes. The folder has to
        // exist, since the stream does not create one.
        return static_cast<bool>(out);
    }

    // The table is still owned here only if write() was never called.
    ~Archive() {
        if (objects)
            plist_free(objects);
    }

private:
    uint64_t add(plist_t node) {
        plist_array_append_item(objects, node);
        return plist_array_get_size(objects) - 1;
    }
    // Gives each class one entry shared by all its objects, as with the two URLs of the Facebook
    // user. The lookup goes by the first name alone, so a class must be given the same chain every
    // time; a different later chain would be ignored.
    uint64_t classUID(const std::vector<std::string>& chain) {
        if (auto it = classes.find(chain.front()); it != classes.end())
            return it->second;
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$classname", plist_new_string(chain.front().c_str()));
        plist_t names = plist_new_array();
        for (const auto& name : chain)
            plist_array_append_item(names, plist_new_string(name.c_str()));
        plist_dict_set_item(dict, "$classes", names);
        return classes[chain.front()] = add(dict);
    }

    plist_t objects;
    std::map<std::string, uint64_t> classes;
};

bool writeFacebook(const std::string& path, bool legacyToken) {
    Archive a;
    const uint64_t user = a.object({{"Id", a.text("100")},
                                    {"username", a.text("ann")},
                                    {"firstname", a.text("Ann")},
                                    {"lastname", a.text("Berg")},
                                    {"name", a.text("Ann Berg")},
                                    {"website", a.url("https://ann.example/")},
                                    {"email", a.text("ann@example.org")},
                                    {"moto", a.text("Hej")},
                                    {"userImageUrl", a.url("https://graph.facebook.com/100/picture")}},
                                   {"SFBUser", "SUser", "SEntity", "NSObject"});
    // Kept in a variable rather than passed directly, so that the legacy token can be added before
    // object() turns the fields into a dictionary. Apart from that token, the two Facebook files
    // have the same content.
    std::vector<std::pair<std::string, plist_t>> record = {{"accessExpiration", a.date(kExpiryNSTime)},
                                                           {"user", plist_new_uid(user)}};
    if (legacyToken)
        record.emplace_back("accessToken", a.text("tok-LEGACY-CLEAR"));
    const uint64_t details = a.object(record, {"SLoginDetails", "NSObject"});
    const uint64_t service = a.object({{"loginDetails", plist_new_uid(details)}},
                                      {"SFacebookService", "SSocialNetworkService", "NSObject"});
    return a.write(service, path);
}

// The record holds a user but no account or token, so a service restored from it knows the name
// "bob" and cannot sign by itself.
bool writeTwitter(const std::string& path) {
    Archive a;
    const uint64_t user = a.object({{"Id", a.text("12")},
                                    {"username", a.text("bob")},
                                    {"name", a.text("Bob B")},
                                    {"moto", a.text("@bob's motto")},
                                    {"userImageUrl", a.url("http://images.example/bob.png")}},
                                   {"STwitterUser", "SUser", "SEntity", "NSObject"});
    const uint64_t details =
        a.object({{"user", plist_new_uid(user)}}, {"STwitterLoginDetails", "SLoginDetails", "NSObject"});
    const uint64_t service = a.object({{"loginDetails", plist_new_uid(details)}},
                                      {"STwitterService", "SSocialNetworkService", "NSObject"});
    return a.write(service, path);
}

}  // namespace

// Stops at the first file that fails and returns 1, leaving those already written in place; a
// wrong number of arguments returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-social-archive-fixtures OUT_DIR\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = writeFacebook(folder + "/SSocial1000.qmo", false) &&
                    writeFacebook(folder + "/SSocial1000-legacy.qmo", true) &&
                    writeTwitter(folder + "/SSocial1001.qmo");
    return ok ? 0 : 1;
}
