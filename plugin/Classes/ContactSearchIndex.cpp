#include "ContactSearchIndex.h"

namespace {

bool hasDialableDigits(const std::string& number) { return number.find_first_not_of(" )(-") != std::string::npos; }

}  // namespace

ContactSearchIndex::ContactSearchIndex(std::shared_ptr<const PersonList::Snapshot> snapshot)
    : people(std::move(snapshot)) {
    keys.reserve(people->size());
    std::size_t total = 0;
    for (const Ref<PersonInfo>& p : *people)
        total += static_cast<std::size_t>(p->fullName().length() + p->organization().length());
    characters.reserve(total);
    auto append = [&](const icu::UnicodeString& s) {
        auto offset = static_cast<uint32_t>(characters.size());
        characters.insert(characters.end(), s.getBuffer(), s.getBuffer() + s.length());
        return offset;
    };
    for (const Ref<PersonInfo>& p : *people) {
        Key key{};
        key.nameOffset = append(p->fullName());
        key.nameLength = static_cast<uint32_t>(p->fullName().length());
        key.companyOffset = append(p->organization());
        key.companyLength = static_cast<uint32_t>(p->organization().length());
        key.flags = static_cast<uint8_t>((hasDialableDigits(p->phoneNumber()) ? kDialable : 0) |
                                         (p->inHistory() ? kInHistory : 0) | (p->inFavorites() ? kInFavorites : 0) |
                                         (p->inSpeedDial() ? kInSpeedDial : 0));
        keys.push_back(key);
    }
}
