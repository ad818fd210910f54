/*
 * Fills the photo favourites' folder of a device root from a data folder and template databases,
 * then adds sample rows that refer to contacts of the address book. buildSample runs the whole
 * path: copy the folder, place the databases, pick contacts, insert favourites and dials. The
 * steps hand over through files under hostRoot, so their order counts: the databases are placed
 * from the "empty" folder filled just before, and the address book has to be there already. A
 * failing step ends the build with false, and files copied until then stay.
 */
#include "devicebuilder/AvatarsStore.h"

#include <filesystem>
#include <optional>

#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/DeviceDatabases.h"
#include "foundation/NSLog.h"

namespace fs = std::filesystem;

namespace {

// A failure to make the folder is not tested by itself: copy_file sets error anew and fails in
// turn when the folder is missing. An existing target is replaced, so a repeated build works.
bool copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        NSLog("AvatarsStore: cannot copy %s: %s", from.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

// phoneIdentifier is the identifier column of ABMultiValue, which counts from 0 again for each
// contact, so it names a phone only together with contact.
struct ContactPhone {
    int contact;
    int phoneIdentifier;
    bool hasPhoto;
};

// The first phone of each contact that has one, in record order.
std::vector<ContactPhone> contactPhones(const std::string& hostRoot) {
    std::vector<ContactPhone> found;
    SQLiteDatabase book;
    if (!book.open(DeviceDatabases::hostPath(hostRoot, ABDatabaseSchema::kAddressBookPath),
                   SQLiteDatabase::OpenMode::ReadOnly))
        return found;
    SQLiteDatabase images;
    // An images database that does not open is no failure; each contact then counts as having no
    // photo.
    const bool haveImages = images.open(DeviceDatabases::hostPath(hostRoot, ABDatabaseSchema::kImagesPath),
                                        SQLiteDatabase::OpenMode::ReadOnly);
    std::optional<SQLiteStatement> phones =
        book.prepare("SELECT record_id, identifier FROM ABMultiValue WHERE property = 3 AND value <> '' "
                     "ORDER BY record_id, UID");
    if (!phones)
        return found;
    while (phones->step() == SQLiteStatement::Step::Row) {
        const int contact = phones->columnInt(0);
        // Rows arrive sorted by record, so comparing with the last one kept is enough: (1, 0), (1,
        // 1), (2, 0) as record and identifier leave (1, 0) and (2, 0).
        if (!found.empty() && found.back().contact == contact)
            continue;
        bool photo = false;
        if (haveImages) {
            if (std::optional<SQLiteStatement> image =
                    images.prepare("SELECT 1 FROM ABFullSizeImage WHERE record_id = ?");
                image && image->bindInt64(1, contact))
                photo = image->step() == SQLiteStatement::Step::Row;
        }
        found.push_back({contact, phones->columnInt(1), photo});
    }
    return found;
}

}  // namespace

bool AvatarsStore::installFolder(const std::string& hostRoot, const std::string& dataDir,
                                 const std::string& templatesDir) {
    const fs::path source = fs::path(dataDir) / "avatars";
    const fs::path folder = DeviceDatabases::hostPath(hostRoot, kFolder);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
        if (entry.is_regular_file() && entry.path().extension() != ".sql" &&
            !copyFile(entry.path(), folder / entry.path().filename()))
            return false;
    }
    // A source that cannot be opened gives an iterator already at its end, so the loop is skipped
    // and the error shows only here.
    if (error) {
        NSLog("AvatarsStore: no avatars folder at %s", source.c_str());
        return false;
    }
    for (const char* name : {"Userinfo.db", "Reference.db"}) {
        if (!copyFile(fs::path(templatesDir) / name, folder / "empty" / name))
            return false;
    }
    return true;
}

// Needs the templates that installFolder puts into "empty". Rows in databases placed earlier are
// lost.
bool AvatarsStore::placeDatabases(const std::string& hostRoot) {
    const fs::path folder = DeviceDatabases::hostPath(hostRoot, kFolder);
    return copyFile(folder / "empty" / "Userinfo.db", folder / "Userinfo.db") &&
           copyFile(folder / "empty" / "Reference.db", folder / "Reference.db");
}

bool AvatarsStore::write(const std::string& hostRoot, const std::vector<Favourite>& favourites,
                         const std::vector<Dial>& dials) {
    SQLiteDatabase db;
    if (!db.open(DeviceDatabases::hostPath(hostRoot, kUserinfoPath), SQLiteDatabase::OpenMode::ReadWrite))
        return false;
    // All inserts share this transaction, and the first that fails ends the lambda with false.
    return db.transaction([&] {
        for (const Favourite& f : favourites) {
            std::optional<SQLiteStatement> insert = db.prepare(
                "INSERT INTO ADDR_AVATAR_TAB (id, contact_id, avatar_id, phone_identifier) VALUES (?, ?, ?, ?)");
            if (!insert || !insert->bindInt64(1, f.slot) || !insert->bindInt64(2, f.contact) ||
                !insert->bindInt64(3, f.avatar) || !insert->bindInt64(4, f.phoneIdentifier) || !insert->execute())
                return false;
        }
        for (const Dial& d : dials) {
            std::optional<SQLiteStatement> insert =
                db.prepare("INSERT INTO ADDR_DIALED_HISTORY_TAB (RECORD_ID, DIALED_TIME, DESC, phone_identifier) "
                           "VALUES (?, ?, ?, ?)");
            if (!insert || !insert->bindInt64(1, d.contact) || !insert->bindText(2, d.time) ||
                !insert->bindText(3, d.desc) || !insert->bindInt64(4, d.phoneIdentifier) || !insert->execute())
                return false;
        }
        return true;
    });
}

bool AvatarsStore::buildSample(const std::string& hostRoot, const std::string& dataDir,
                               const std::string& templatesDir) {
    // A data folder without the photo favourites makes a device without them.
    std::error_code error;
    if (!fs::is_directory(fs::path(dataDir) / "avatars", error))
        return true;
    if (!installFolder(hostRoot, dataDir, templatesDir) || !placeDatabases(hostRoot))
        return false;
    const std::vector<ContactPhone> phones = contactPhones(hostRoot);
    std::optional<ContactPhone> withPhoto;
    std::vector<ContactPhone> withoutPhoto;
    // Takes the first contact with a photo and the first two without. If contacts 1 and 3 have
    // none and 2 and 4 have one, withPhoto is 2, withoutPhoto is 1 and 3, and 4 matches neither
    // branch.
    for (const ContactPhone& p : phones) {
        if (p.hasPhoto && !withPhoto)
            withPhoto = p;
        else if (!p.hasPhoto && withoutPhoto.size() < 2)
            withoutPhoto.push_back(p);
    }
    // Has to come before the lists below, which read withPhoto and both entries of withoutPhoto
    // unconditionally.
    if (!withPhoto || withoutPhoto.size() < 2) {
        NSLog("AvatarsStore: the address book has too few contacts for the sample favourites");
        return false;
    }
    const std::vector<Favourite> favourites = {
        {0, withPhoto->contact, 1000000, withPhoto->phoneIdentifier},
        {1, withoutPhoto[0].contact, 13, withoutPhoto[0].phoneIdentifier},
        {4, withoutPhoto[1].contact, 8, withoutPhoto[1].phoneIdentifier},
    };
    const std::vector<Dial> dials = {
        {withPhoto->contact, "2012-04-28 18:02:11 +0000", "TODO", withPhoto->phoneIdentifier},
        {withoutPhoto[0].contact, "2012-04-30 08:45:00 +0000", "TODO", withoutPhoto[0].phoneIdentifier},
        {-1, "2012-04-30 12:10:42 +0000", "555-0100", -1},
        {withPhoto->contact, "2012-05-01 09:30:05 +0000", "TODO", withPhoto->phoneIdentifier},
    };
    return write(hostRoot, favourites, dials);
}
