#include "ContactSearchIndex.h"

#include <cstring>

namespace {

bool hasDialableDigits(const std::string& number) { return number.find_first_not_of(" )(-") != std::string::npos; }

}  // namespace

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
            key.nameOffset = static_cast<uint32_t>(characters.size());
            key.nameLength = static_cast<uint32_t>(name.length());
            characters.insert(characters.end(), name.getBuffer(), name.getBuffer() + name.length());
            key.companyOffset = static_cast<uint32_t>(characters.size());
            key.companyLength = static_cast<uint32_t>(company.length());
            characters.insert(characters.end(), company.getBuffer(), company.getBuffer() + company.length());
        }
        key.flags = static_cast<uint8_t>((hasDialableDigits(p.phoneNumber()) ? kDialable : 0) |
                                         (p.inHistory() ? kInHistory : 0) | (p.inFavorites() ? kInFavorites : 0) |
                                         (p.inSpeedDial() ? kInSpeedDial : 0));
        previous = &p;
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
