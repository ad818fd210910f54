#pragma once
// Persons of one read of AddressBook.sqlitedb in flat arrays: a record of the
// book and its phone and e-mail lists are views into it, so the texts of a
// book of 100,000 persons take a few hundred allocations instead of several
// per person. The arrays come in parts of kPersonsPerPart persons: a reader
// that goes through the records and lets each go frees the book as it goes.
// Nothing changes after the read, so any thread may read it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "addressbook/ABMultiValue.h"
#include "addressbook/ABRecord.h"

class SQLiteDatabase;

class ABPersonStore {
public:
    struct Text {
        uint32_t offset = 0, length = 0;
    };
    struct Person {
        ABRecordID id = kABRecordInvalidID;
        uint32_t firstText = 0;   // its texts, one per property it has, in kTextProperties order
        uint32_t firstValue = 0;  // its phones, then its e-mails
        uint32_t phones = 0, emails = 0;
        uint16_t textMask = 0;    // bit i: it has kTextProperties[i]
        bool hasStoredImage = false;
    };
    struct Value {
        ABMultiValueIdentifier identifier = kABMultiValueInvalidIdentifier;
        int32_t label = -1;  // among the labels of the read, or -1 for none
        Text text;
    };

    // The text properties a person keeps.
    static const ABPropertyID kTextProperties[8];

    static constexpr std::size_t kPersonsPerPart = 4096;
    using Parts = std::vector<std::shared_ptr<const ABPersonStore>>;

    // Every person, part after part. Everything or nothing: a database that
    // cannot be opened or fails half way gives none.
    static std::optional<Parts> read(const std::string& databasePath, std::string imagesPath);

    // In the order of their record identifiers.
    const std::vector<Person>& persons() const { return people; }
    // The person's value of a text property; none when it has none (the
    // device keeps no empty texts).
    std::optional<std::string_view> text(const Person& person, ABPropertyID property) const;
    const Value& value(uint32_t index) const { return values[index]; }
    std::string_view textOf(const Value& value) const { return view(value.text); }
    const std::string* label(const Value& value) const {
        return value.label < 0 ? nullptr : &common->labels[static_cast<std::size_t>(value.label)];
    }
    // The host path of the images database.
    const std::string& imagesPath() const { return common->imagesFile; }

private:
    using LabelRows = std::unordered_map<std::int64_t, int32_t>;  // label ROWID: position in labels
    enum class ValueOrder { Stored, ByOwner };
    enum class Outcome { Read, Failed, OutOfOrder };
    // What the parts of one read share.
    struct Common {
        std::vector<std::string> labels;
        std::string imagesFile;
    };

    // Reads every person and its values into parts; OutOfOrder when values
    // read in stored order do not come by owner.
    static Outcome readParts(SQLiteDatabase& db, const std::shared_ptr<const Common>& common,
                             const LabelRows& labelAt, ValueOrder order, Parts& parts);

    std::string_view view(Text text) const { return {characters.data() + text.offset, text.length}; }
    // Appends to `characters`; where it stands.
    Text keep(std::string_view text);

    std::vector<Person> people;
    std::vector<Text> texts;
    std::vector<Value> values;
    std::string characters;
    std::shared_ptr<const Common> common;
};
