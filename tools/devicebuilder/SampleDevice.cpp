/*
 * Makes up the people, calls and settings of a sample device and writes them below a host folder.
 * Contacts are worked out from their index alone, by remainders rather than chance, so each run
 * gives the same book with its odd cases at the same positions. buildSampleDevice writes the
 * address book first, because the record identifiers it gets back tie the calls, favourites and
 * speed dial keys to their contacts; the other files follow, and the first failure stops the
 * build. buildSyntheticAddressBook writes an address book alone, of the size asked for.
 */
#include "devicebuilder/SampleDevice.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "addressbook/ABPerson.h"
#include "devicebuilder/AvatarsStore.h"
#include "devicebuilder/DeviceDatabases.h"
#include "devicebuilder/PhoneAppArtwork.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"
#include "uikit/UIImage.h"

namespace fs = std::filesystem;

namespace {

// The values index the rows of kNames, so a new script needs its row at the same place. It also
// changes kScriptCount and with it the script that each contact index falls on (i % kScriptCount).
enum Script { kLatin, kHebrew, kArabic, kCyrillic, kGreek, kScriptCount };

// The rows of kNames fill this by position, so the fields must keep their order. The lists may
// differ in length between scripts, but none may be empty, since their sizes serve as divisors.
struct ScriptNames {
    std::vector<std::string> first;
    std::vector<std::string> last;
    // Halves of invented last names, for the larger synthetic books.
    std::vector<std::string> lastStart;
    std::vector<std::string> lastEnd;
    std::vector<std::string> companies;
    std::string customLabel;
};

// script must lie from 0 to kScriptCount - 1. The table is built at the first call and lives until
// the program ends, so callers may hold on to the reference.
const ScriptNames& names(int script) {
    static const ScriptNames kNames[kScriptCount] = {
        {{"Arlen", "Brisa", "Calder", "Dovina", "Elsko", "Farrin", "Galen", "Hesper", "Ivo", "Jorna", "Kestrel",
          "Liora", "Maren", "Nolwen", "Orrin", "Pella", "zane"},
         {"Ashvale", "Brennick", "Corrow", "Dunmere", "Eskeland", "Fairholt", "Grennet", "Halloway", "Ivesby",
          "Jarrow", "Kettley", "Lorimont", "O'Darrow", "Zimmerly"},
         {"Ash", "Bren", "Cor", "Dun", "Esk", "Fair", "Gren", "Hall", "Ives", "Jar", "Kett", "Lor", "Mar", "Nor",
          "Oak", "Pem"},
         {"vale", "nick", "row", "mere", "land", "holt", "net", "way", "by", "low", "ley", "mont", "wood", "field",
          "ton", "ridge"},
         {"Northwind Optics", "Bluefen Labs", "Corvid Freight", "Hollow Pine Bakery", "Quillstone Legal",
          "Amberlight & Sons"},
         "Boat"},
        {{"אלמור", "בריאל", "גפנה", "דלית", "הדרון", "זיוית", "טליה", "ירדנה", "כרמיאל", "לביא", "מעיין", "נגה"},
         {"אבנרי", "ברקן", "גלבוע", "דרורי", "הרשף", "זהבי", "חרמוני", "טללי", "יערי", "אלוף", "תמרים", "כפיץ"},
         {"בר", "גל", "דר", "הר", "זה", "חר", "טל", "יע", "כנ", "לב", "מר", "נח"},
         {"קן", "בוע", "ורי", "שף", "בי", "מוני", "לי", "רי", "תי", "עם", "ניץ", "לוף"},
         {"גלים תוכנה", "אופק הנדסה", "מאפיית השקד", "נתיב הובלות"},
         "בית קיץ"},
        {{"نادر", "سلمى", "كريم", "ليان", "فارس", "رنا", "يزن", "هالة", "باسل", "دانة"},
         {"الحداد", "النجار", "القاسم", "البدري", "الزين", "العطار", "السراج", "الخطيب"},
         {"ال", "أبو ", "بن "},
         {"حداد", "نجار", "قاسم", "بدري", "زين", "عطار", "سراج", "خطيب", "صباغ", "حلبي", "نابلسي", "شامي"},
         {"شركة الواحة", "مكتبة النور", "مخبز السنابل"},
         "المزرعة"},
        {{"Велимир", "Дарина", "Зоряна", "Ладомир", "Мирослава", "Ростислав", "Снежана", "Ярополк", "Богдана",
          "Всеслав"},
         {"Белозёров", "Ветрогонов", "Грознов", "Дубравин", "Зарецкая", "Круглова", "Лесновский", "Миронова"},
         {"Бело", "Ветро", "Грозно", "Дубра", "Заре", "Кругло", "Лесно", "Миро", "Ново", "Старо"},
         {"в", "вин", "ский", "цкий", "нов", "дов", "ева", "ина"},
         {"ООО Северный Ветер", "Лесторг", "Речные Перевозки"},
         "Дача"},
        {{"Αλκίνοος", "Δανάη", "Θεανώ", "Ίκαρος", "Καλλίστη", "Λυσίας", "Μελίτη", "Νηρέας", "Ξανθή", "Φαίδων"},
         {"Αγγελόπουλος", "Βλαχάκη", "Γεωργαντάς", "Δημακόπουλος", "Καραλή", "Λαμπράκης", "Μαυρίδης",
          "Παπαστεφάνου"},
         {"Αγγελο", "Βλαχο", "Γεωργο", "Δημο", "Καρα", "Λαμπρο", "Μαυρο", "Παπα"},
         {"πουλος", "γιάννης", "ίδης", "άκης", "άτος", "ιάδης"},
         {"Ωκεανός Α.Ε.", "Φάρος Ταξίδια", "Ελαιώνας"},
         "Σκάφος"},
    };
    return kNames[script];
}

// The remainder keeps longer numbers to their last four digits: 7 gives "0007" and 12345 gives
// "2345".
std::string fourDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", n % 10000);
    return text;
}

// Numbers as people write them, per country; ranges kept for fiction.
std::string phoneNumber(int script, int serial, int variant) {
    // The serial tells numbers apart, while the variant picks the way they are written: Latin has
    // three forms, Cyrillic one, and the other scripts set only variant 1 apart.
    const std::string d = fourDigits(serial);
    switch (script) {
    case kLatin: {
        static const char* kAreas[] = {"212", "415", "312", "617"};
        // Serial 15 picks area 15 % 4 = 3, "617", so variant 0 gives "(617) 555-0015".
        const std::string area = kAreas[serial % 4];
        if (variant == 1)
            return "+1 " + area + "-555-" + d;
        if (variant == 2)
            return area + ".555." + d;
        return "(" + area + ") 555-" + d;
    }
    case kHebrew:
        // The digit after "05" comes out even: serial 93 gives 2 * (93 % 5) = 6 and so
        // "056-555-0093".
        return variant == 1 ? "+972 3-555-" + d : "05" + std::to_string(2 * (serial % 5)) + "-555-" + d;
    case kArabic:
        return variant == 1 ? "+962 6 555 " + d : "+962 79 555 " + d;
    case kCyrillic:
        return "+7 (495) 555-" + d.substr(0, 2) + "-" + d.substr(2);
    default:
        return variant == 1 ? "+30 210 555 " + d : "+30 694 555 " + d;
    }
}

std::string phoneLabel(int script, int index, int variant) {
    static const char* const kLabels[] = {
        kABPersonPhoneMobileLabel, kABHomeLabel,         kABWorkLabel,
        kABPersonPhoneIPhoneLabel, kABPersonPhoneMainLabel, kABPersonPhoneHomeFAXLabel,
        kABPersonPhonePagerLabel,  kABOtherLabel,
    };
    // Only a third number can get the custom label, as on contact 17 (17 % 7 = 3).
    if (variant == 2 && index % 7 == 3)
        return names(script).customLabel;
    // Both books also take the script from index % 5, so the first numbers labelled iPhone are
    // those of the Greek contacts.
    if (variant == 0)
        return index % 5 == 4 ? kABPersonPhoneIPhoneLabel : kABPersonPhoneMobileLabel;
    // The factor 3 keeps the second and third number of a contact on different labels: for contact
    // 0 they are label 3, iPhone, and label 6, pager.
    return kLabels[(index + variant * 3) % std::size(kLabels)];
}

// Drops whatever is no ASCII letter, so "O'Darrow" becomes "odarrow" and two first names run
// together; a text in another script comes out empty.
std::string asciiLower(const std::string& text) {
    std::string lower;
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            lower += static_cast<char>(c | 0x20);
    }
    return lower;
}

// A leading plus and the dots of the third Latin form stay: "(617) 555-0015" becomes "6175550015",
// but "415.555.0001" is unchanged.
std::string trimmed(const std::string& number) {
    std::string out;
    for (char c : number) {
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            out += c;
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::error_code error;
    // The error is not looked at here: without the folder the file does not open, and the check of
    // the stream below catches that.
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check matters, since a full disk may show only when the buffer is written
    // out.
    out.close();
    if (!out) {
        NSLog("SampleDevice: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

bool writePlist(const std::string& hostRoot, const std::string& devicePath, const PlistValue& value,
                PropertyList::Format format) {
    std::string bytes = PropertyList::serialize(value, format);
    // No bytes count as a failed serialization, and the file is then not touched.
    return !bytes.empty() && writeFile(DeviceDatabases::hostPath(hostRoot, devicePath), bytes);
}

// The first contact from index on that has a name and a number; its index.
size_t contactWithNumber(const std::vector<SampleContact>& contacts, size_t from) {
    for (size_t n = 0; n < contacts.size(); ++n) {
        // The search wraps round at the end, so a start beyond the last contact still works: 65 in
        // a book of 50 starts at 15.
        size_t i = (from + n) % contacts.size();
        const SampleContact& c = contacts[i];
        if ((!c.first.empty() || !c.last.empty()) && !c.phones.empty() && !c.phones[0].value.empty())
            return i;
    }
    // Also the answer when nobody fits. Callers go on to read phones[0] of the contact at this
    // index, so their book must hold at least one contact with a name and a number.
    return 0;
}

std::string displayName(const SampleContact& contact) {
    if (contact.first.empty())
        return contact.last.empty() ? contact.organization : contact.last;
    return contact.last.empty() ? contact.first : contact.first + " " + contact.last;
}

// The few people one person calls: most of them in the book's first
// language, one in another (positions in the sample book).
constexpr size_t kRecentPeople[] = {65, 55, 0, 40, 31};
// These are only starting points: contactWithNumber moves on when the contact there has no name or
// no number.
constexpr size_t kFavouritePeople[] = {5, 55, 31};

// The Phone app's favourites: a list of dictionaries in the app's order.
PlistValue favourites(const std::vector<SampleContact>& contacts, const std::vector<int>& ids) {
    PlistArray list;
    for (size_t from : kFavouritePeople) {
        // ids runs parallel to contacts, so the same index gives the person and the record
        // identifier.
        size_t i = contactWithNumber(contacts, from);
        list.push_back(PlistDictionary{
            {"Name", displayName(contacts[i])},
            {"Value", contacts[i].phones[0].value},
            {"ABUid", ids[i]},
            {"ABIdentifier", 0},
        });
    }
    return list;
}

// Keys "1" to "9": numbers taken from contacts ("number;record;identifier"),
// typed numbers, a cleared key, and keys never set.
PlistValue speedDial(const std::vector<SampleContact>& contacts, const std::vector<int>& ids) {
    PlistDictionary keys;
    size_t first = contactWithNumber(contacts, 5);
    size_t second = contactWithNumber(contacts, 31);
    // Contact 5 has "(617) 555-0015" as its first number, so the value is "6175550015", its record
    // identifier and "0", joined by semicolons.
    keys["1"] = trimmed(contacts[first].phones[0].value) + ";" + std::to_string(ids[first]) + ";0";
    keys["2"] = "0525550177";
    keys["3"] = "";
    keys["5"] = trimmed(contacts[second].phones[0].value) + ";" + std::to_string(ids[second]) + ";0";
    keys["9"] = "+14155550199";
    return keys;
}

PlistValue preferences(SampleDevice::Start start) {
    PlistDictionary p;
    auto yes = [&](const char* key) { p[key] = "YES"; };
    auto no = [&](const char* key) { p[key] = "NO"; };
    for (const char* key : {"VelqoDialerEnabled", "PhoneNumberAutoComplete", "ConfirmVoicemail", "FacedeckEnabled",
                            "FacedeckInFavoritesEnabled", "ActivateOnStartup", "SmartSearch", "QuickMailDialog",
                            "QuickSMSDialog", "PutCallHistoryFirstInResults", "PutFavoriteFirstInResults",
                            "PutSpeedDialFirstInResults", "DisplayNumbersInSearch", "ResetMatchesTableRectOnKeyPress",
                            "IncludeSubPadOnKeys", "EnableSpeedDial", "SearchCompany", "TextProgressDisplay", "AutoOff",
                            "UpDownDisplayAllPersonsWhenSearchEmpty", "ShakeToSearch", "ShowLettersOnPad",
                            "ShowIconsOnPad"})
        yes(key);
    for (const char* key : {"PhotosInContacts", "DeactivateAfterCall", "IncludeNumbersInSearch", "MuteOnKeyPress",
                            "VibrateOnKeyPress", "LoadKeySymbols", "SearchEvenWhenNotActive", "ReversePersonName",
                            "ProgressDisplay", "AutoOffWhenNoMatches", "LargeUpDownButtons"})
        no(key);
    p["BackgroundFilename"] = "";
    p["BackgroundColor"] = "314F73";
    p["PadLettersTextColor"] = "999999";
    p["MinSearchTextLengthToSearch"] = "1";
    p["SMSCharsUnicode"] = "70";
    p["SMSCharsEnglish"] = "160";
    p["SearchEvenWhenNotActiveShowAtMatchCount"] = "15";
    p["NumberOfVisibleRows"] = "2";
    p["DefaultPad"] = "en";
    p["SecondaryPad"] = "he";
    // The count goes with the numbered keys below, which start at 0; a pad added or removed
    // changes both. It is stored as a number, unlike the other values here, which are texts.
    p["SubPadCount"] = 3;
    p["SubPad0"] = "ar";
    p["SubPad1"] = "ru";
    p["SubPad2"] = "el";
    // What the plug-in writes at its first start; the bubble key alone would
    // not do, since a language change brings the bubble back too.
    if (start == SampleDevice::Start::kPastFirstStart) {
        p["ActivateBubbleShown"] = "YES";
        p["LastLanguage"] = SampleDevice::kDeviceLanguage;
    }
    return p;
}

bool copyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to, error);
    // Copying a folder onto an existing one merges them: files of the same name are replaced and
    // the rest of the target stays. A failure to make the target shows up here as well.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        NSLog("SampleDevice: cannot copy %s: %s", from.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool installData(const std::string& hostRoot, const fs::path& dataDir) {
    if (!fs::is_directory(dataDir)) {
        NSLog("SampleDevice: no data folder at %s", dataDir.c_str());
        return false;
    }
    // The first place lies inside the third, so the order counts: "library" is copied last, and a
    // file in a "pads" folder of its own would replace one copied before.
    const std::pair<const char*, const char*> places[] = {
        {"pads", "/var/mobile/Library/VelqoDialer/pads"},
        {"VelqoDialer.app", "/Applications/VelqoDialer.app"},
        {"library", "/var/mobile/Library/VelqoDialer"},
    };
    for (const auto& [folder, devicePath] : places) {
        // A subfolder that is missing is skipped without an error; only a missing data folder
        // fails the whole step.
        if (fs::is_directory(dataDir / folder) &&
            !copyTree(dataDir / folder, DeviceDatabases::hostPath(hostRoot, devicePath)))
            return false;
    }
    return true;
}

// On the device /var is a link into /private/var; here the files live under
// var and private/var leads there, so both spellings of a path reach them.
bool linkPrivateVar(const std::string& hostRoot) {
    const fs::path link = fs::path(hostRoot) / "private" / "var";
    std::error_code error;
    // symlink_status looks at the entry itself, not at what it leads to, so a link whose target
    // does not exist yet also counts as present and is kept.
    if (fs::exists(fs::symlink_status(link, error)))
        return true;
    fs::create_directories(link.parent_path(), error);
    // The target is relative to the folder "private", so the link still holds after the root's
    // entries are moved together, as DeviceRootFolder::rebuild does; an absolute one would go on
    // naming the folder of the build.
    fs::create_directory_symlink("../var", link, error);
    if (error) {
        NSLog("SampleDevice: cannot link %s: %s", link.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string SampleDevice::photo(int seed) {
    constexpr int kSize = 64;
    // Each remainder keeps its colour channel at 0xCF or below, so none spills into the next byte
    // and the background stays darker than the face. Seed 25 gives 0x5D, 0xC9 and 0xC7, together
    // 0xFF5DC9C7.
    const std::uint32_t background = 0xFF000000u | ((0x40u + seed * 53u % 0x90u) << 16) |
                                     ((0x50u + seed * 97u % 0x80u) << 8) | (0x60u + seed * 31u % 0x70u);
    const std::uint32_t face = 0xFFF0D8C0u;
    std::vector<std::uint32_t> pixels(kSize * kSize, background);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The head is a disc of radius 14 around column 32, row 26. The shoulders start at row
            // 49 and widen by a pixel on each side per row, from 17 pixels to 45 at row 63.
            int dx = x - kSize / 2, dy = y - kSize / 2 + 6;
            if (dx * dx + dy * dy < 14 * 14 || (y > 48 && dx * dx < (y - 40) * (y - 40)))
                pixels[y * kSize + x] = face;
        }
    }
    Ref<UIImage> image = UIImage::imageWithPixels(kSize, kSize, std::move(pixels));
    return UIImagePNGRepresentation(image.get());
}

std::vector<SampleContact> SampleDevice::contacts() {
    constexpr int kCount = 200;
    std::vector<SampleContact> list;
    for (int i = 0; i < kCount; ++i) {
        const int script = i % kScriptCount;
        const ScriptNames& n = names(script);
        const size_t j = static_cast<size_t>(i / kScriptCount);  // the how-manieth of its script
        SampleContact c;
        c.first = n.first[j % n.first.size()];
        // The added quotient shifts the last names after each pass through the first names. Hebrew
        // has 12 of each, so j = 12 would repeat the pair of j = 0; with it the last name is (36 +
        // 1) % 12 = 1.
        c.last = n.last[(j * 3 + j / n.first.size()) % n.last.size()];
        if (i % 3 == 1)
            c.organization = n.companies[(i / 3) % n.companies.size()];

        // The cases exclude each other and the first that fits wins: contact 136 fits this one and
        // also 136 % 11 = 4, and ends up as a company only.
        if (i % 13 == 6) {  // a company only
            c.first.clear();
            c.last.clear();
            c.organization = n.companies[i % n.companies.size()];
        } else if (i % 29 == 12) {  // two first names, no last name
            c.first += " " + n.first[(j + 1) % n.first.size()];
            c.last.clear();
        } else if (i % 11 == 4) {
            c.last.clear();
        } else if (i % 17 == 9) {
            c.first.clear();
        }

        // Gives no number to contacts 3, 22, 41 and so on, and one to three to the others: contact
        // 0 has two, contact 1 one, contact 2 three. With at most three, the serials i * 3 + k
        // never meet between contacts.
        const int phoneCount = i % 19 == 3 ? 0 : 1 + (i * 5 + 1) % 3;
        for (int k = 0; k < phoneCount; ++k)
            c.phones.push_back({phoneNumber(script, i * 3 + k, k), phoneLabel(script, i, k)});
        if (i % 23 == 7) {  // an empty number between two others
            // Cutting or filling the list to two entries first makes the insertion end at exactly
            // three, so index 2 exists below. Contact 7 starts with one number and contact 53 with
            // three.
            c.phones.resize(2);
            c.phones.insert(c.phones.begin() + 1, SampleValue{"", kABHomeLabel});
            c.phones[2] = {phoneNumber(script, i * 3 + 2, 1), kABWorkLabel};
        }
        // Contact 0 is already in the list and has a number, so its first one can be read here.
        if (i == 1)  // a number that two contacts share
            c.phones.push_back({list[0].phones[0].value, kABWorkLabel});

        // Contacts without a number get an address even at an odd index, so nobody lacks both;
        // contact 3 is such a case.
        if (i % 2 == 0 || phoneCount == 0) {
            std::string local = script == kLatin ? asciiLower(c.first) + "." + asciiLower(c.last)
                                                 : "contact" + std::to_string(i);
            // Only a Latin contact with neither name leaves the bare dot, as contact 110 does,
            // which becomes "office110".
            if (local == ".")
                local = "office" + std::to_string(i);
            c.emails.push_back({local + "@example.com", i % 4 == 0 ? kABWorkLabel : kABHomeLabel});
            if (i % 6 == 0)
                c.emails.push_back({"c" + std::to_string(i) + "@example.org", kABOtherLabel});
        }
        if (i % 25 == 0)
            c.image = photo(i);
        list.push_back(std::move(c));
    }
    return list;
}

std::vector<SampleContact> SampleDevice::syntheticContacts(int count) {
    std::vector<SampleContact> list;
    if (count <= 0)
        return list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int script = i % kScriptCount;
        const ScriptNames& n = names(script);
        const int k = i / kScriptCount;
        SampleContact c;
        c.first = n.first[k % n.first.size()];
        const size_t halves = n.lastStart.size() * n.lastEnd.size();
        // The last name changes only after a full pass through the first names, and its first half
        // changes faster than its second. Latin k = 17 starts again at "Arlen" with last = 1,
        // "Bren" + "vale". Names repeat after 17 * 256 Latin contacts.
        const size_t last = (k / n.first.size()) % halves;
        c.last = n.lastStart[last % n.lastStart.size()] + n.lastEnd[last / n.lastStart.size()];
        if (i % 4 == 1)
            c.organization = n.companies[k % n.companies.size()];
        if (i % 97 == 13) {
            c.first.clear();
            c.last.clear();
            c.organization = n.companies[i % n.companies.size()];
        }
        const int phones = 1 + i % 3;
        // Serials start again at 10000, so the digits recur in larger books: contact 3334 begins
        // at 10002 % 10000 = 2.
        for (int p = 0; p < phones; ++p)
            c.phones.push_back({phoneNumber(script, (i * 3 + p) % 10000, p), phoneLabel(script, i, p)});
        if (i % 3 == 0)
            c.emails.push_back({"person" + std::to_string(i) + "@example.net", kABHomeLabel});
        list.push_back(std::move(c));
    }
    return list;
}

std::vector<SampleCall> SampleDevice::calls(const std::vector<SampleContact>& contacts, const std::vector<int>& ids) {
    constexpr int kCalls = 36;
    constexpr std::int64_t kLatest = 1356000000;  // December 2012
    std::vector<SampleCall> list;
    for (int k = 0; k < kCalls; ++k) {
        SampleCall call;
        // The calls run from newest to oldest without a tie: the step back is 4700 seconds, or
        // 1200 where k % 5 falls from 4 to 0.
        call.date = kLatest - k * 4000 - (k % 5) * 700;
        // Multiples of 6 are even, so the unanswered calls are all incoming ones.
        call.duration = k % 6 == 0 ? 0 : 20 + (k * 13) % 600;
        call.flags = k % 2 ? SampleCall::kOutgoing : SampleCall::kIncoming;
        // An empty book also ends up here, which keeps the lookup below from indexing into
        // nothing. contact stays at -1.
        if (k % 4 == 3 || contacts.empty()) {
            call.address = "+1415555" + fourDigits(9100 + k);  // nobody's number
        } else if (k % 9 == 5 && !list.empty()) {
            // Both fields are copied, so a repeated call to an unknown number, as at k = 32, stays
            // without a contact.
            call.address = list.back().address;  // called again
            call.contact = list.back().contact;
        } else {
            size_t i = contactWithNumber(contacts, kRecentPeople[static_cast<size_t>(k) % std::size(kRecentPeople)]);
            const std::string& stored = contacts[i].phones[0].value;
            // Outgoing calls keep the number as the book spells it and incoming ones lose the
            // punctuation, so a match between the two has to compare digits. At k = 2 contact 0
            // calls as "2125550000", stored as "(212) 555-0000".
            call.address = k % 2 ? stored : trimmed(stored);
            call.contact = ids[i];
        }
        list.push_back(call);
    }
    return list;
}

// A count of zero or less still writes the databases, with no contacts in them.
bool buildSyntheticAddressBook(const std::string& hostRoot, int count) {
    return DeviceDatabases::writeAddressBook(hostRoot, SampleDevice::syntheticContacts(count)).has_value();
}

bool buildSampleDevice(const std::string& hostRoot, const std::string& dataDir, SampleDevice::Start start) {
    const std::vector<SampleContact> contacts = SampleDevice::contacts();
    // contacts must not be reordered after this, because the identifiers are matched to it by
    // position.
    std::optional<std::vector<int>> ids = DeviceDatabases::writeAddressBook(hostRoot, contacts);
    if (!ids)
        return false;
    // The chain stops at the first step that fails and leaves what was written before it in place.
    return DeviceDatabases::writeCallHistory(hostRoot, SampleDevice::calls(contacts, *ids)) &&
           DeviceDatabases::writeSmsDatabase(hostRoot) &&
           writePlist(hostRoot, "~/Library/Preferences/com.apple.mobilephone.speeddial.plist",
                      favourites(contacts, *ids), PropertyList::Format::Binary) &&
           writePlist(hostRoot, "/var/mobile/Library/VelqoDialer/speeddial.plist", speedDial(contacts, *ids),
                      PropertyList::Format::Xml) &&
           writePlist(hostRoot, "~/Library/Preferences/com.velqo.dialer.plist", preferences(start),
                      PropertyList::Format::Binary) &&
           installData(hostRoot, dataDir) &&
           AvatarsStore::buildSample(hostRoot, dataDir, VELQO_AVATAR_TEMPLATES_DIR) && PhoneAppArtwork::write(hostRoot) &&
           linkPrivateVar(hostRoot);
}
