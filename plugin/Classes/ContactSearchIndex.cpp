#include "ContactSearchIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

bool hasDialableDigits(const std::string& number) { return number.find_first_not_of(" )(-") != std::string::npos; }

// Appends the text; where it begins in `to`.
uint32_t append(std::vector<char16_t>& to, const char16_t* text, uint32_t length) {
    const auto at = static_cast<uint32_t>(to.size());
    to.insert(to.end(), text, text + length);
    return at;
}

}  // namespace

void ContactKeys::addContact(const icu::UnicodeString& name, const icu::UnicodeString& company) {
    Contact contact{};
    // Unit by unit from the top, so that prefixes order as the names do; a
    // shorter name ends in zeros, and equal prefixes compare the whole names.
    for (int32_t i = 0; i < 8; ++i) {
        uint64_t& word = i < 4 ? contact.prefix : contact.prefix2;
        word = (word << 16) | (i < name.length() ? name.charAt(i) : 0);
    }
    contact.nameLength = static_cast<uint32_t>(name.length());
    contact.name = append(texts, name.getBuffer(), contact.nameLength);
    contact.companyLength = static_cast<uint32_t>(company.length());
    contact.company = append(texts, company.getBuffer(), contact.companyLength);
    contact.first = static_cast<uint32_t>(entryFlags.size());
    list.push_back(contact);
}

void ContactKeys::keepEntries(std::size_t entries) {
    if (entries >= entryFlags.size())
        return;
    entryFlags.resize(entries);
    while (!list.empty() && list.back().first >= entries)
        list.pop_back();
    if (!list.empty())
        list.back().count = static_cast<uint32_t>(entries - list.back().first);
}

namespace {

// UTF-16 unit `unit` (0 to 7) of the contact's name, 0 past its end.
uint16_t prefixUnit(const ContactKeys::Contact& c, int unit) {
    const uint64_t word = unit < 4 ? c.prefix : c.prefix2;
    return static_cast<uint16_t>(word >> (16 * (3 - unit % 4)));
}

// Stable, by the first eight units: a least-significant-digit radix sort, one
// pass per unit, passing over units every contact has alike. Linear, where a
// comparison sort of a million names is not.
void radixSortByPrefix(std::vector<ContactKeys::Contact>& list) {
    std::vector<ContactKeys::Contact> other(list.size());
    std::vector<uint32_t> starts(0x10001);
    for (int unit = 7; unit >= 0; --unit) {
        std::fill(starts.begin(), starts.end(), 0);
        for (const ContactKeys::Contact& c : list)
            ++starts[prefixUnit(c, unit) + 1];
        if (!list.empty() && starts[prefixUnit(list.front(), unit) + 1] == list.size())
            continue;  // every contact has this unit alike
        for (std::size_t u = 1; u < starts.size(); ++u)
            starts[u] += starts[u - 1];
        for (const ContactKeys::Contact& c : list)
            other[starts[prefixUnit(c, unit)]++] = c;
        list.swap(other);
    }
}

// Units `depth` to `depth` + 7 of a name, as `prefix` and `prefix2` hold the
// first eight.
std::pair<uint64_t, uint64_t> unitsAt(const char16_t* names, const ContactKeys::Contact& c, uint32_t depth) {
    uint64_t words[2] = {0, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t at = depth + i;
        words[i / 4] = (words[i / 4] << 16) | (at < c.nameLength ? names[c.name + at] : 0);
    }
    return {words[0], words[1]};
}

struct SortScratch {
    struct Keyed {
        uint64_t high, low;
        uint32_t position;
    };
    std::vector<Keyed> keyed;
    std::vector<ContactKeys::Contact> moved;
};

// Sorts a run of contacts whose names agree on their first `depth` units,
// counting a unit past a name's end as 0; stable. Each pass orders a run by
// its next eight units as two words, so a run costs a few integer sorts, not
// comparisons of texts spread over memory. The runs still to sort wait in a
// list rather than on the stack: names may be long.
void sortRun(ContactKeys::Contact* begin, ContactKeys::Contact* end, const char16_t* names, SortScratch& scratch) {
    struct Run {
        ContactKeys::Contact *first, *last;
        uint32_t depth;
    };
    std::vector<Run> pending{{begin, end, 8}};
    while (!pending.empty()) {
        const auto [first, last, depth] = pending.back();
        pending.pop_back();
        bool longer = false, sameLength = true;
        for (const ContactKeys::Contact* c = first; c != last; ++c) {
            longer = longer || c->nameLength > depth;
            sameLength = sameLength && c->nameLength == first->nameLength;
        }
        if (!longer) {
            // Equal names, or ones that differ only by trailing NUL units.
            if (!sameLength)
                std::stable_sort(first, last, [names](const ContactKeys::Contact& a, const ContactKeys::Contact& b) {
                    return std::u16string_view(names + a.name, a.nameLength) <
                           std::u16string_view(names + b.name, b.nameLength);
                });
            continue;
        }
        const auto size = static_cast<uint32_t>(last - first);
        scratch.keyed.clear();
        for (uint32_t i = 0; i < size; ++i) {
            const auto [high, low] = unitsAt(names, first[i], depth);
            scratch.keyed.push_back({high, low, i});
        }
        // The position breaks ties, which keeps the sort stable.
        std::sort(scratch.keyed.begin(), scratch.keyed.end(),
                  [](const SortScratch::Keyed& a, const SortScratch::Keyed& b) {
                      return std::tie(a.high, a.low, a.position) < std::tie(b.high, b.low, b.position);
                  });
        scratch.moved.assign(first, last);
        for (uint32_t i = 0; i < size; ++i)
            first[i] = scratch.moved[scratch.keyed[i].position];
        for (uint32_t i = 0; i < size;) {
            uint32_t next = i + 1;
            while (next < size && scratch.keyed[next].high == scratch.keyed[i].high &&
                   scratch.keyed[next].low == scratch.keyed[i].low)
                ++next;
            if (next - i > 1)
                pending.push_back({first + i, first + next, depth + 8});
            i = next;
        }
    }
}

}  // namespace

void ContactKeys::sortByName() {
    // By prefix first, which needs no text; then each run of one prefix by
    // the units that follow. Both sorts are stable, so the order is that of
    // one stable sort by name.
    radixSortByPrefix(list);
    auto samePrefix = [](const Contact& a, const Contact& b) { return a.prefix == b.prefix && a.prefix2 == b.prefix2; };
    SortScratch scratch;
    for (auto run = list.begin(); run != list.end();) {
        auto end = std::find_if(run + 1, list.end(), [&](const Contact& c) { return !samePrefix(c, *run); });
        if (end - run > 1)
            sortRun(&*run, &*run + (end - run), texts.data(), scratch);
        run = end;
    }
}

uint8_t ContactSearchIndex::flagsOf(const PersonInfo& p) {
    return static_cast<uint8_t>((hasDialableDigits(p.phoneNumber()) ? kDialable : 0) |
                                (p.inHistory() ? kInHistory : 0) | (p.inFavorites() ? kInFavorites : 0) |
                                (p.inSpeedDial() ? kInSpeedDial : 0));
}

ContactSearchIndex::ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot)
    : people(std::move(snapshot)) {
    const PersonList::Snapshot& entries = *people;
    keys.resize(entries.size());
    // The entries of one contact stand together and share their texts: the
    // texts are copied once per contact.
    const PersonInfo* previous = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The entries lie in name order, scattered over the heap.
        if (i + 8 < entries.size())
            __builtin_prefetch(entries[i + 8].get());
        const PersonInfo& p = *entries[i];
        Key& key = keys[i];
        const icu::UnicodeString& name = p.fullName();
        const icu::UnicodeString& company = p.organization();
        if (previous && previous->fullName() == name && previous->organization() == company) {
            key = keys[i - 1];
        } else {
            key.nameLength = static_cast<uint32_t>(name.length());
            key.nameOffset = append(characters, name.getBuffer(), key.nameLength);
            key.companyLength = static_cast<uint32_t>(company.length());
            key.companyOffset = append(characters, company.getBuffer(), key.companyLength);
        }
        key.flags = flagsOf(p);
        previous = &p;
    }
    characters.shrink_to_fit();
}

ContactSearchIndex::ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot,
                                       const ContactKeys& sorted)
    : people(std::move(snapshot)) {
    const std::vector<ContactKeys::Contact>& contacts = sorted.contacts();
    auto same = [&sorted](uint32_t a, uint32_t aLength, uint32_t b, uint32_t bLength) {
        return aLength == bLength && std::memcmp(sorted.text(a), sorted.text(b), aLength * sizeof(char16_t)) == 0;
    };
    // Namesakes of one company next to each other share their texts. Which
    // contacts do is found first, so the texts take exactly their room.
    std::vector<bool> sharesTexts(contacts.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const ContactKeys::Contact& contact = contacts[i];
        if (i > 0) {
            const ContactKeys::Contact& previous = contacts[i - 1];
            sharesTexts[i] = previous.prefix == contact.prefix && previous.prefix2 == contact.prefix2 &&
                             same(previous.name, previous.nameLength, contact.name, contact.nameLength) &&
                             same(previous.company, previous.companyLength, contact.company, contact.companyLength);
        }
        if (!sharesTexts[i])
            length += contact.nameLength + contact.companyLength;
    }
    characters.reserve(length);
    keys.reserve(sorted.entries());
    Key key{};
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const ContactKeys::Contact& contact = contacts[i];
        if (!sharesTexts[i]) {
            key.nameLength = contact.nameLength;
            key.nameOffset = append(characters, sorted.text(contact.name), contact.nameLength);
            key.companyLength = contact.companyLength;
            key.companyOffset = append(characters, sorted.text(contact.company), contact.companyLength);
        }
        for (uint32_t k = 0; k < contact.count; ++k) {
            key.flags = sorted.flags(contact.first + k);
            keys.push_back(key);
        }
    }
}

void ContactSearchIndex::makeKeyCodes(std::shared_ptr<const PadKeyCodes> table) {
    codeTable = std::move(table);
    codes.resize(characters.size());
    if (!codeTable)
        return;
    const PadKeyCodes& t = *codeTable;
    for (std::size_t i = 0; i < characters.size(); ++i)
        codes[i] = t.code(characters[i]);
}

std::optional<ContactSearchIndex::KeySequence> ContactSearchIndex::keySequence(const std::vector<int>& keyList) const {
    if (!codeTable || keyList.empty())
        return std::nullopt;
    KeySequence sequence;
    sequence.keys = keyList;
    for (int key : keyList) {
        if (!codeTable->usable(key))
            return std::nullopt;
        if (codeTable->oneKeyPerCode())
            sequence.bytes.push_back(static_cast<char>(key + 1));
    }
    return sequence;
}

int32_t ContactSearchIndex::findKeysWithTable(uint32_t offset, uint32_t length, const KeySequence& sequence) const {
    const std::size_t n = sequence.keys.size();
    const uint8_t* text = codes.data() + offset;
    const PadKeyCodes& t = *codeTable;
    for (uint32_t start = 0; start + n <= length; ++start) {
        std::size_t element = 0;
        while (element < n && t.codeHasKey(text[start + element], sequence.keys[element]))
            ++element;
        if (element == n)
            return static_cast<int32_t>(start);
    }
    return -1;
}
