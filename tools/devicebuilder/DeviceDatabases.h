#pragma once
// Writes the device's system databases, with the device's own schemas, below
// a host folder that stands for the device root. Each writer replaces the
// database it writes.

#include <optional>
#include <string>
#include <vector>

#include "devicebuilder/SampleContact.h"

class DeviceDatabases {
public:
    static constexpr const char* kCallHistoryPath = "/var/mobile/Library/CallHistory/call_history.db";
    // The Messages app names it through /private/var, which /var links to.
    static constexpr const char* kSmsPath = "/var/mobile/Library/SMS/sms.db";

    // Tables of the SMS database. Its triggers call the SQL function "read",
    // which whoever writes messages must register first.
    static const char* const kSmsSchema;
    static const char* const kCallHistorySchema;

    // The host path of a device path below hostRoot ("~" is /var/mobile).
    static std::string hostPath(const std::string& hostRoot, const std::string& devicePath);

    // AddressBook.sqlitedb and AddressBookImages.sqlitedb with the contacts,
    // written in one transaction each. The record identifiers of the
    // contacts, in order; nullopt when a database could not be written.
    [[nodiscard]] static std::optional<std::vector<int>> writeAddressBook(const std::string& hostRoot,
                                                                          const std::vector<SampleContact>& contacts);
    [[nodiscard]] static bool writeCallHistory(const std::string& hostRoot, const std::vector<SampleCall>& calls);
    // An empty SMS database.
    [[nodiscard]] static bool writeSmsDatabase(const std::string& hostRoot);
};
