#pragma once
// Where the address book lives on the device and the schema of its two
// databases. The address book reads these files; the device builder and the
// tests create them with the same statements.

struct ABDatabaseSchema {
    static constexpr const char* kAddressBookPath = "/var/mobile/Library/AddressBook/AddressBook.sqlitedb";
    static constexpr const char* kImagesPath = "/var/mobile/Library/AddressBook/AddressBookImages.sqlitedb";

    // Persons, their multi-value properties (phones are property 3, e-mails
    // property 4) and the label texts, which ABMultiValue.label names by row.
    static constexpr const char* kAddressBook =
        "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
        "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT,"
        " Middle TEXT, FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT,"
        " Organization TEXT, Department TEXT, Note TEXT, Kind INTEGER, Birthday TEXT,"
        " JobTitle TEXT, Nickname TEXT, Prefix TEXT, Suffix TEXT, FirstSort TEXT, LastSort TEXT,"
        " CreationDate INTEGER, ModificationDate INTEGER, CompositeNameFallback TEXT,"
        " ExternalIdentifier TEXT, StoreID INTEGER, DisplayName TEXT,"
        " ExternalRepresentation BLOB, FirstSortSection TEXT, LastSortSection TEXT,"
        " FirstSortLanguageIndex INTEGER DEFAULT 2147483647,"
        " LastSortLanguageIndex INTEGER DEFAULT 2147483647);"
        "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER,"
        " identifier INTEGER, label INTEGER, value TEXT);"
        "CREATE INDEX ABMultiValueRecordIDIndex ON ABMultiValue(record_id);"
        "CREATE TABLE ABMultiValueLabel (value TEXT, UNIQUE(value));"
        "CREATE TABLE ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT,"
        " UNIQUE(parent_id, key));"
        "CREATE TABLE ABMultiValueEntryKey (value TEXT, UNIQUE(value));"
        "CREATE TABLE ABGroup (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
        "CREATE TABLE ABGroupMembers (UID INTEGER PRIMARY KEY, group_id INTEGER,"
        " member_type INTEGER, member_id INTEGER, UNIQUE(group_id, member_type, member_id));"
        "CREATE TABLE ABPhoneLastFour (multivalue_id INTEGER PRIMARY KEY, value TEXT);"
        "CREATE INDEX ABPhoneLastFourIndex ON ABPhoneLastFour(value);";

    // One full-size photo per person, and derived thumbnails by format.
    static constexpr const char* kImages =
        "CREATE TABLE _SqliteDatabaseProperties (key TEXT, value TEXT, UNIQUE(key));"
        "CREATE TABLE ABFullSizeImage (ROWID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " record_id INTEGER, crop_x INTEGER, crop_y INTEGER, crop_width INTEGER,"
        " crop_height INTEGER, data BLOB, UNIQUE(record_id));"
        "CREATE TABLE ABThumbnailImage (ROWID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " record_id INTEGER, format INTEGER, derived_from_format INTEGER, data BLOB,"
        " UNIQUE(record_id, format));";
};
