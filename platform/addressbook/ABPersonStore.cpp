/*
 * Loads persons, their text properties and their phone and e-mail values from a SQLite address
 * book into packed arrays, and looks up a person's texts in them. read collects the label strings
 * first and then calls readParts, which advances a query of persons and a query of values side by
 * side. Strings are appended to one buffer per part through keep, and the arrays refer to them by
 * offset and to each other by index, so an index means something only within its own part. Labels
 * and the images path are shared by the parts of one read. An error in the main database discards
 * the whole read, while an unreadable images database only leaves persons unmarked.
 */
#include "addressbook/ABPersonStore.h"

#include <bit>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "addressbook/ABPerson.h"
#include "db/SQLiteDatabase.h"

// The order is a contract: entry i is column i + 1 of the person query in readParts and bit i of
// textMask. Moving an entry without its column would file texts under the wrong property, and the
// 16-bit mask limits the table to 16 entries.
const ABPropertyID ABPersonStore::kTextProperties[8] = {
    kABPersonFirstNameProperty,    kABPersonLastNameProperty, kABPersonMiddleNameProperty,
    kABPersonOrganizationProperty, kABPersonDepartmentProperty, kABPersonNoteProperty,
    kABPersonJobTitleProperty,     kABPersonNicknameProperty,
};

namespace {

// A failure here is not reported: the ids found so far, perhaps none, are the answer. A step that
// fails ends the loop just as the last row does.
std::unordered_set<ABRecordID> recordsWithImages(const std::string& imagesPath) {
    std::unordered_set<ABRecordID> ids;
    SQLiteDatabase db;
    if (!db.open(imagesPath, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
        return ids;
    auto select = db.prepare("SELECT record_id FROM ABFullSizeImage WHERE data IS NOT NULL"
                             " UNION SELECT record_id FROM ABThumbnailImage WHERE data IS NOT NULL");
    if (!select)
        return ids;
    while (select->step() == SQLiteStatement::Step::Row)
        ids.insert(select->columnInt(0));
    return ids;
}

}  // namespace

ABPersonStore::Text ABPersonStore::keep(std::string_view text) {
    // The offset is taken before the append, so with 10 characters held, keeping "Anna" gives {10,
    // 4}. Offsets stay valid when the string grows and moves, which pointers or views would not.
    const Text kept{static_cast<uint32_t>(characters.size()), static_cast<uint32_t>(text.size())};
    characters.append(text);
    return kept;
}

std::optional<std::string_view> ABPersonStore::text(const Person& person, ABPropertyID property) const {
    for (unsigned i = 0; i < std::size(kTextProperties); ++i) {
        if (kTextProperties[i] != property)
            continue;
        const unsigned bit = 1u << i;
        if (!(person.textMask & bit))
            return std::nullopt;
        // Its texts are kept for the properties it has, in order.
        return view(texts[person.firstText + std::popcount(person.textMask & (bit - 1))]);
    }
    return std::nullopt;
}

std::optional<ABPersonStore::Parts> ABPersonStore::read(const std::string& databasePath, std::string imagesPath) {
    SQLiteDatabase db;
    if (!db.open(databasePath, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
        return std::nullopt;
    auto common = std::make_shared<Common>();
    common->imagesFile = std::move(imagesPath);

    LabelRows labelAt;
    auto labelRows = db.prepare("SELECT ROWID, value FROM ABMultiValueLabel");
    if (!labelRows)
        return std::nullopt;
    SQLiteStatement::Step step;
    while ((step = labelRows->step()) == SQLiteStatement::Step::Row) {
        // A label without text gets no entry, so values that point to it end up with label -1,
        // like values that have no label.
        if (labelRows->columnIsNull(1))
            continue;
        // Maps the row to the index the next line fills. ROWIDs may have gaps: rows 1 and 4 become
        // positions 0 and 1.
        labelAt.emplace(labelRows->columnInt64(0), static_cast<int32_t>(common->labels.size()));
        common->labels.emplace_back(labelRows->columnTextView(1));
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;

    // The values in the order they are stored cost least to read; if their
    // owners are not in order there, they are read again by owner.
    Parts parts;
    Outcome outcome = readParts(db, common, labelAt, ValueOrder::Stored, parts);
    if (outcome == Outcome::OutOfOrder) {
        // The first pass may have handed over full parts before it met the disorder; kept, their
        // persons would appear twice.
        parts.clear();
        outcome = readParts(db, common, labelAt, ValueOrder::ByOwner, parts);
    }
    if (outcome != Outcome::Read)
        return std::nullopt;
    return parts;
}

ABPersonStore::Outcome ABPersonStore::readParts(SQLiteDatabase& db, const std::shared_ptr<const Common>& common,
                                                const LabelRows& labelAt, ValueOrder order, Parts& parts) {
    std::shared_ptr<ABPersonStore> part;
    // A new part, with room for as much as the last one held.
    auto startPart = [&] {
        auto next = std::make_shared<ABPersonStore>();
        next->common = common;
        // Sizes are read before the old part is moved away. The eighth on top allows for a part
        // with somewhat more data: 8000 texts reserve 9000. Persons need no extra, as a full part
        // holds exactly kPersonsPerPart.
        if (part) {
            next->people.reserve(part->people.size());
            next->texts.reserve(part->texts.size() + part->texts.size() / 8);
            next->values.reserve(part->values.size() + part->values.size() / 8);
            next->characters.reserve(part->characters.size() + part->characters.size() / 8);
            parts.push_back(std::move(part));
        }
        part = std::move(next);
    };
    startPart();

    // Read beside the persons, both in the order of their record
    // identifiers: each person takes the values of its own identifier and
    // values of no person are passed over.
    auto valueRows = db.prepare(order == ValueOrder::Stored
                                    ? "SELECT record_id, property, identifier, label, value FROM ABMultiValue"
                                      " WHERE property IN (?, ?)"
                                    : "SELECT record_id, property, identifier, label, value FROM ABMultiValue"
                                      " WHERE property IN (?, ?) ORDER BY record_id, UID");
    if (!valueRows || !valueRows->bindInt64(1, kABPersonPhoneProperty) ||
        !valueRows->bindInt64(2, kABPersonEmailProperty))
        return Outcome::Failed;
    // From here on valueStep describes the row the cursor stands on, and readValues relies on that
    // row not having been used yet.
    SQLiteStatement::Step valueStep = valueRows->step();
    ABRecordID lastOwner = std::numeric_limits<ABRecordID>::min();
    bool outOfOrder = false;
    // A person's e-mails wait here until its phones are all read.
    std::vector<Value> emails;
    // For persons 1 and 3 and values owned by 1, 1, 2 and 3, person 1 takes two values and stops
    // at owner 2; person 3 passes over that row and takes the last.
    auto readValues = [&](Person& person) {
        std::vector<Value>& values = part->values;
        person.firstValue = static_cast<uint32_t>(values.size());
        emails.clear();
        for (; valueStep == SQLiteStatement::Step::Row; valueStep = valueRows->step()) {
            const ABRecordID owner = valueRows->columnInt(0);
            // Equal owners are fine, as a person may have several values. A smaller one comes too
            // late for its person, so the pass is given up with this person half filled; the
            // caller checks the flag before storing it.
            if (owner < lastOwner) {
                outOfOrder = true;
                return;
            }
            lastOwner = owner;
            // Leaves without stepping, so the row is still current when the next person is read.
            if (owner > person.id)
                break;
            if (owner < person.id)
                continue;
            Value value;
            value.identifier =
                valueRows->columnIsNull(2) ? kABMultiValueInvalidIdentifier : valueRows->columnInt(2);
            if (!valueRows->columnIsNull(3)) {
                auto label = labelAt.find(valueRows->columnInt64(3));
                if (label != labelAt.end())
                    value.label = label->second;
            }
            value.text = part->keep(valueRows->columnTextView(4));
            (valueRows->columnInt(1) == kABPersonPhoneProperty ? values : emails).push_back(value);
        }
        // Phones are counted before the e-mails are appended. With firstValue 10, two phones and
        // one e-mail, the phones are at 10 and 11 and the e-mail at 12.
        person.phones = static_cast<uint32_t>(values.size() - person.firstValue);
        person.emails = static_cast<uint32_t>(emails.size());
        values.insert(values.end(), emails.begin(), emails.end());
    };

    const std::unordered_set<ABRecordID> withImages = recordsWithImages(common->imagesFile);

    auto personRows = db.prepare("SELECT ROWID, First, Last, Middle, Organization, Department, Note,"
                                 " JobTitle, Nickname FROM ABPerson ORDER BY ROWID");
    if (!personRows)
        return Outcome::Failed;
    SQLiteStatement::Step step;
    while ((step = personRows->step()) == SQLiteStatement::Step::Row) {
        // Must come before firstText and firstValue are taken, since both index into the current
        // part. 5000 persons make one part of 4096 and one of 904.
        if (part->people.size() == kPersonsPerPart)
            startPart();
        Person person;
        person.id = personRows->columnInt(0);
        person.firstText = static_cast<uint32_t>(part->texts.size());
        for (unsigned i = 0; i < std::size(kTextProperties); ++i) {
            const std::string_view text = personRows->columnTextView(static_cast<int>(i) + 1);
            // The device keeps no empty texts: empty reads as absent.
            if (text.empty())
                continue;
            person.textMask = static_cast<uint16_t>(person.textMask | (1u << i));
            part->texts.push_back(part->keep(text));
        }
        person.hasStoredImage = withImages.count(person.id) > 0;
        readValues(person);
        if (outOfOrder)
            return Outcome::OutOfOrder;
        // The value loop ends on an error as it does after the last row; only this check tells
        // them apart.
        if (valueStep == SQLiteStatement::Step::Error)
            return Outcome::Failed;
        part->people.push_back(person);
    }
    if (step == SQLiteStatement::Step::Error)
        return Outcome::Failed;
    // A book without persons is a successful read with no parts, not one empty part.
    if (!part->people.empty())
        parts.push_back(std::move(part));
    return Outcome::Read;
}
