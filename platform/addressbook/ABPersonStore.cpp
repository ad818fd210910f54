#include "addressbook/ABPersonStore.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "addressbook/ABPerson.h"
#include "db/SQLiteDatabase.h"

const ABPropertyID ABPersonStore::kTextProperties[8] = {
    kABPersonFirstNameProperty,    kABPersonLastNameProperty, kABPersonMiddleNameProperty,
    kABPersonOrganizationProperty, kABPersonDepartmentProperty, kABPersonNoteProperty,
    kABPersonJobTitleProperty,     kABPersonNicknameProperty,
};

namespace {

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

namespace {

// The phone and e-mail rows as stored, before they are handed to their persons.
struct StoredValue {
    ABRecordID owner;
    bool phone;
    ABPersonStore::Value value;  // its text in StoredValues::characters
};
struct StoredValues {
    std::vector<StoredValue> rows;  // by owner, each owner's in stored order
    std::string characters;
};

// In table order, which is cheap to read; rows whose owners are not in
// order are sorted, each owner's rows keeping their stored order.
std::optional<StoredValues> readValues(SQLiteDatabase& db, const std::unordered_map<std::int64_t, int32_t>& labelAt) {
    auto select = db.prepare("SELECT record_id, property, identifier, label, value FROM ABMultiValue"
                             " WHERE property IN (?, ?)");
    if (!select || !select->bindInt64(1, kABPersonPhoneProperty) || !select->bindInt64(2, kABPersonEmailProperty))
        return std::nullopt;
    StoredValues stored;
    bool ordered = true;
    SQLiteStatement::Step step;
    while ((step = select->step()) == SQLiteStatement::Step::Row) {
        StoredValue row;
        row.owner = select->columnInt(0);
        row.phone = select->columnInt(1) == kABPersonPhoneProperty;
        row.value.identifier = select->columnIsNull(2) ? kABMultiValueInvalidIdentifier : select->columnInt(2);
        if (!select->columnIsNull(3)) {
            auto label = labelAt.find(select->columnInt64(3));
            if (label != labelAt.end())
                row.value.label = label->second;
        }
        const std::string_view text = select->columnTextView(4);
        row.value.text = {static_cast<uint32_t>(stored.characters.size()), static_cast<uint32_t>(text.size())};
        stored.characters.append(text);
        ordered = ordered && (stored.rows.empty() || stored.rows.back().owner <= row.owner);
        stored.rows.push_back(row);
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;
    if (!ordered)
        std::stable_sort(stored.rows.begin(), stored.rows.end(),
                         [](const StoredValue& a, const StoredValue& b) { return a.owner < b.owner; });
    return stored;
}

}  // namespace

std::optional<ABPersonStore::Parts> ABPersonStore::read(const std::string& databasePath, std::string imagesPath) {
    SQLiteDatabase db;
    if (!db.open(databasePath, SQLiteDatabase::OpenMode::ReadOnly, SQLiteDatabase::Threads::One))
        return std::nullopt;
    auto common = std::make_shared<Common>();
    common->imagesFile = std::move(imagesPath);

    // Label rows by their ROWID, as positions in `labels`.
    std::unordered_map<std::int64_t, int32_t> labelAt;
    auto labelRows = db.prepare("SELECT ROWID, value FROM ABMultiValueLabel");
    if (!labelRows)
        return std::nullopt;
    SQLiteStatement::Step step;
    while ((step = labelRows->step()) == SQLiteStatement::Step::Row) {
        if (labelRows->columnIsNull(1))
            continue;
        labelAt.emplace(labelRows->columnInt64(0), static_cast<int32_t>(common->labels.size()));
        common->labels.emplace_back(labelRows->columnTextView(1));
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;

    std::optional<StoredValues> stored = readValues(db, labelAt);
    if (!stored)
        return std::nullopt;

    Parts parts;
    std::shared_ptr<ABPersonStore> part;
    // A new part, with room for as much as the last one held.
    auto startPart = [&] {
        auto next = std::make_shared<ABPersonStore>();
        next->common = common;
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

    // The persons come in the order of their record identifiers, as the
    // values do: each person takes the values of its own identifier, its
    // phones first, and values of no person are passed over.
    auto value = stored->rows.cbegin();
    auto takeValues = [&](Person& person) {
        while (value != stored->rows.cend() && value->owner < person.id)
            ++value;
        const auto first = value;
        while (value != stored->rows.cend() && value->owner == person.id)
            ++value;
        auto keepRows = [&](bool phones) {
            for (auto row = first; row != value; ++row) {
                if (row->phone != phones)
                    continue;
                Value kept = row->value;
                kept.text = part->keep(
                    std::string_view(stored->characters).substr(row->value.text.offset, row->value.text.length));
                part->values.push_back(kept);
            }
            return static_cast<uint32_t>(part->values.size());
        };
        person.firstValue = static_cast<uint32_t>(part->values.size());
        person.phones = keepRows(true) - person.firstValue;
        person.emails = keepRows(false) - person.firstValue - person.phones;
    };

    const std::unordered_set<ABRecordID> withImages = recordsWithImages(common->imagesFile);

    auto personRows = db.prepare("SELECT ROWID, First, Last, Middle, Organization, Department, Note,"
                                 " JobTitle, Nickname FROM ABPerson ORDER BY ROWID");
    if (!personRows)
        return std::nullopt;
    while ((step = personRows->step()) == SQLiteStatement::Step::Row) {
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
        takeValues(person);
        part->people.push_back(person);
    }
    if (step == SQLiteStatement::Step::Error)
        return std::nullopt;
    if (!part->people.empty())
        parts.push_back(std::move(part));
    return parts;
}
