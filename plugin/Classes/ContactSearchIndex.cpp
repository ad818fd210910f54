#include "ContactSearchIndex.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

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

}  // namespace

void ContactKeys::sortByName() {
    // By prefix first, which needs no text; then each run of one prefix by
    // the whole names. Both sorts are stable, so the order is that of one
    // stable sort by name.
    radixSortByPrefix(list);
    const char16_t* const names = texts.data();
    auto byName = [names](const Contact& a, const Contact& b) {
        return std::u16string_view(names + a.name, a.nameLength) < std::u16string_view(names + b.name, b.nameLength);
    };
    auto samePrefix = [](const Contact& a, const Contact& b) { return a.prefix == b.prefix && a.prefix2 == b.prefix2; };
    for (auto run = list.begin(); run != list.end();) {
        auto end = std::find_if(run + 1, list.end(), [&](const Contact& c) { return !samePrefix(c, *run); });
        if (end - run > 1)
            std::stable_sort(run, end, byName);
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
    keys.reserve(sorted.entries());
    characters.reserve(sorted.textLength());
    const ContactKeys::Contact* previous = nullptr;
    auto same = [&sorted](uint32_t a, uint32_t aLength, uint32_t b, uint32_t bLength) {
        return aLength == bLength && std::memcmp(sorted.text(a), sorted.text(b), aLength * sizeof(char16_t)) == 0;
    };
    Key key{};
    for (const ContactKeys::Contact& contact : sorted.contacts()) {
        // Namesakes of one company next to each other share their texts.
        if (!previous || !same(previous->name, previous->nameLength, contact.name, contact.nameLength) ||
            !same(previous->company, previous->companyLength, contact.company, contact.companyLength)) {
            key.nameLength = contact.nameLength;
            key.nameOffset = append(characters, sorted.text(contact.name), contact.nameLength);
            key.companyLength = contact.companyLength;
            key.companyOffset = append(characters, sorted.text(contact.company), contact.companyLength);
        }
        for (uint32_t k = 0; k < contact.count; ++k) {
            key.flags = sorted.flags(contact.first + k);
            keys.push_back(key);
        }
        previous = &contact;
    }
    characters.shrink_to_fit();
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
