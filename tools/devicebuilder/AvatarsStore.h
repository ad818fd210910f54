#pragma once
// The photo favourites' folder on a device root: the pictures and string
// table of data/avatars, the database templates in "avatars/empty", and the
// store's two databases with favourites and dial history.

#include <string>
#include <vector>

class AvatarsStore {
public:
    static constexpr const char* kFolder = "/var/mobile/Library/VelqoDialer/avatars";
    static constexpr const char* kUserinfoPath = "/var/mobile/Library/VelqoDialer/avatars/Userinfo.db";
    static constexpr const char* kReferencePath = "/var/mobile/Library/VelqoDialer/avatars/Reference.db";

    struct Favourite {
        int slot;
        int contact;  // record id, -1 for an emptied slot
        int avatar;   // 3 empty, 8 imported without photo, 1000000 the contact's photo, else a catalogue row
        int phoneIdentifier;
    };
    struct Dial {
        int contact;  // -1 for a bare number
        std::string time;  // "yyyy-MM-dd HH:mm:ss +0000"
        std::string desc;
        int phoneIdentifier;
    };

    // Copies the pictures and the string table of dataDir/avatars (not its
    // SQL files) into the avatars folder and the built templates into
    // "avatars/empty". The store's databases are not placed.
    [[nodiscard]] static bool installFolder(const std::string& hostRoot, const std::string& dataDir,
                                            const std::string& templatesDir);
    // Copies the templates over the store's two databases.
    [[nodiscard]] static bool placeDatabases(const std::string& hostRoot);
    // Adds rows to the placed Userinfo.db, in one transaction.
    [[nodiscard]] static bool write(const std::string& hostRoot, const std::vector<Favourite>& favourites,
                                    const std::vector<Dial>& dials);
    // The sample device's store: the folder, the databases, three favourites
    // (a contact's own photo, a catalogue picture, an import without a
    // photo) and a few dials, chosen from the address book already written.
    // Nothing when dataDir has no avatars folder.
    [[nodiscard]] static bool buildSample(const std::string& hostRoot, const std::string& dataDir,
                                          const std::string& templatesDir);
};
