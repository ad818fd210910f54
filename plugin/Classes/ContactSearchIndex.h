#pragma once
// What the search reads of each entry of the contact index - name, company,
// whether it has a number, its flags - copied into two flat arrays, so a
// search over 100,000 contacts streams through memory instead of visiting
// every entry object.
//
// For one-press searches the names and companies are also kept as key codes
// (one byte per UTF-16 unit, see PadKeyCodes), made once per load and once
// per change of the pad stack.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PadKeyCodes.h"
#include "PersonList.h"

// What a load records of each contact as it makes the contact's entries, in
// load order: name, company, where its entries stand, and each entry's
// search flags. Sorting the contacts and making the search keys then read
// these flat arrays instead of the entries scattered over the heap.
class ContactKeys {
public:
    struct Contact {
        // The name's first eight UTF-16 units, for the sort: units 0 to 3 in
        // `prefix`, 4 to 7 in `prefix2`, the first in the top bits.
        uint64_t prefix, prefix2;
        uint32_t name, nameLength, company, companyLength;
        uint32_t first, count;  // its entries, by position in load order
    };

    // Room for this many contacts, so the list grows only once.
    void reserve(std::size_t contacts) { list.reserve(contacts); }
    // A contact whose entries follow.
    void addContact(const icu::UnicodeString& name, const icu::UnicodeString& company);
    // The next entry, of the contact added last.
    void addEntry(uint8_t flags) {
        entryFlags.push_back(flags);
        ++list.back().count;
    }
    // Only the first `entries` entries stay (a load that stopped part way).
    void keepEntries(std::size_t entries);
    // Stable, by name by UTF-16 unit, as comparePersonsUsingSelector.
    void sortByName();

    const std::vector<Contact>& contacts() const { return list; }
    const char16_t* text(uint32_t offset) const { return texts.data() + offset; }
    uint8_t flags(uint32_t entry) const { return entryFlags[entry]; }
    std::size_t entries() const { return entryFlags.size(); }
    std::size_t textLength() const { return texts.size(); }

private:
    std::vector<Contact> list;
    std::vector<char16_t> texts;
    std::vector<uint8_t> entryFlags;
};

class ContactSearchIndex {
public:
    enum Flag : uint8_t { kDialable = 1, kInHistory = 2, kInFavorites = 4, kInSpeedDial = 8 };

    struct Key {
        uint32_t nameOffset;
        uint32_t nameLength;
        uint32_t companyOffset;
        uint32_t companyLength;
        uint8_t flags;
    };

    // Whether two keys have the same name and company: an offset with its
    // length names one text of the index.
    static bool sameTexts(const Key& a, const Key& b) {
        return a.nameOffset == b.nameOffset && a.nameLength == b.nameLength && a.companyOffset == b.companyOffset &&
               a.companyLength == b.companyLength;
    }

    // A sequence of keys, each matching one character of its key's class.
    struct KeySequence {
        std::vector<int> keys;
        std::string bytes;  // the keys' codes when every code names one key
    };

    // The keys of every entry of the snapshot, in its order.
    explicit ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot);
    // The same, from the load's record of the snapshot's entries: the
    // snapshot lists the contacts' entries in the order of `sorted`.
    ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot, const ContactKeys& sorted);

    // What an entry's key carries in `flags`.
    static uint8_t flagsOf(const PersonInfo& entry);

    std::size_t size() const { return keys.size(); }
    const Key& key(std::size_t row) const { return keys[row]; }
    const char16_t* text(uint32_t offset) const { return characters.data() + offset; }
    const std::shared_ptr<const PersonList::Snapshot>& snapshot() const { return people; }

    // Copies every name and company through the table.
    void makeKeyCodes(std::shared_ptr<const PadKeyCodes> table);
    const std::shared_ptr<const PadKeyCodes>& keyCodeTable() const { return codeTable; }
    // The sequence for these keys of the current table; none when a key is
    // not usable there.
    std::optional<KeySequence> keySequence(const std::vector<int>& keyList) const;
    // Where the first stretch of the text at offset (length UTF-16 units)
    // whose characters are in the classes of the sequence's keys begins; -1
    // when there is none.
    int32_t findKeys(uint32_t offset, uint32_t length, const KeySequence& sequence) const {
        const std::size_t n = sequence.keys.size();
        if (length < n)
            return -1;
        if (sequence.bytes.empty())
            return findKeysWithTable(offset, length, sequence);
        // Every code names one key: the sequence is a byte string.
        const uint8_t* const text = codes.data() + offset;
        const uint8_t* const last = text + (length - n);  // the last possible start
        const auto first = static_cast<uint8_t>(sequence.bytes[0]);
        for (const uint8_t* p = text; p <= last; ++p) {
            p = static_cast<const uint8_t*>(std::memchr(p, first, static_cast<std::size_t>(last - p) + 1));
            if (!p)
                return -1;
            if (n == 1 || std::memcmp(p + 1, sequence.bytes.data() + 1, n - 1) == 0)
                return static_cast<int32_t>(p - text);
        }
        return -1;
    }

private:
    // findKeys where a code may name several keys.
    int32_t findKeysWithTable(uint32_t offset, uint32_t length, const KeySequence& sequence) const;

    std::shared_ptr<const PersonList::Snapshot> people;
    std::vector<Key> keys;
    std::vector<char16_t> characters;
    std::shared_ptr<const PadKeyCodes> codeTable;
    std::vector<uint8_t> codes;  // per unit of `characters`
};
