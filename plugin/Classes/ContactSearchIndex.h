#pragma once
// What the search reads of each entry of the contact index - name, company,
// whether it has a number, its flags - copied into two flat arrays, so a
// search over 100,000 contacts streams through memory instead of visiting
// every entry object.

#include <cstdint>
#include <memory>
#include <vector>

#include "PersonList.h"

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

    // The keys of every entry of the snapshot, in its order.
    explicit ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot);

    std::size_t size() const { return keys.size(); }
    const Key& key(std::size_t row) const { return keys[row]; }
    const char16_t* text(uint32_t offset) const { return characters.data() + offset; }
    const std::shared_ptr<const PersonList::Snapshot>& snapshot() const { return people; }

private:
    std::shared_ptr<const PersonList::Snapshot> people;
    std::vector<Key> keys;
    std::vector<char16_t> characters;
};
