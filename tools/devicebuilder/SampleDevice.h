#pragma once
// Whole device roots for the demo, the tests and the benchmarks.
//
// Everything is generated from fixed lists, so every build gives the same
// device. The people are invented; their numbers use ranges set aside for
// fiction (555 numbers and the like) and their mail the example domains.

#include <string>
#include <vector>

#include "devicebuilder/SampleContact.h"

class SampleDevice {
public:
    // Whether the add-on has started on the phone before. Its first start
    // shows the help bubble over the keypad and leaves search mode off; from
    // the next start on, search mode comes on by itself when the dialer shows.
    enum class Start { kPastFirstStart, kFirstStart };
    // The language the plug-in takes for the device, which it notes at its
    // first start: the Phone app's only localization, its development region.
    static constexpr const char* kDeviceLanguage = "English";

    // About two hundred contacts with names in Latin, Hebrew, Arabic,
    // Cyrillic and Greek letters, companies, several labelled numbers,
    // e-mails and a few photos, plus the awkward cases the contact index
    // meets on real phones (only a company, only a first name made of two
    // words, an empty number between two others, a number shared by two
    // contacts, no number at all).
    static std::vector<SampleContact> contacts();
    // count contacts with names in several scripts and companies, no photos.
    static std::vector<SampleContact> syntheticContacts(int count);
    // A few dozen calls, most to numbers of the contacts (ids as written),
    // some to numbers no contact has.
    static std::vector<SampleCall> calls(const std::vector<SampleContact>& contacts, const std::vector<int>& ids);
    // A small PNG photo, its colours chosen by seed.
    static std::string photo(int seed);
};

// Builds the sample device below hostRoot: the address book and its images,
// the call history, an empty SMS database, the Phone app's favourites, the
// speed-dial file, the preferences, and the files of dataDir (pads, the
// settings-app bundle and the library folder) where the device keeps them.
// The device is one person's phone used for a while, past the add-on's
// first start, unless `start` asks for a phone that has never started it.
[[nodiscard]] bool buildSampleDevice(const std::string& hostRoot, const std::string& dataDir = VELQO_DATA_DIR,
                                     SampleDevice::Start start = SampleDevice::Start::kPastFirstStart);

// Replaces the address book below hostRoot with count synthetic contacts,
// written in one transaction.
[[nodiscard]] bool buildSyntheticAddressBook(const std::string& hostRoot, int count);
