#pragma once
// A list of contact-index entries: rows of one shared snapshot of the index.
// Results of a search are lists of positions, so listing 100,000 entries
// neither copies nor retains them one by one; the snapshot keeps every entry
// alive while any list refers to it.

#include <cstdint>
#include <memory>
#include <vector>

#include "PersonInfo.h"

class PersonList {
public:
    using Snapshot = std::vector<Ref<PersonInfo>>;

    PersonList() = default;
    PersonList(std::shared_ptr<const Snapshot> source, std::vector<uint32_t> rows);
    // A list of exactly these entries, in this order.
    explicit PersonList(Snapshot persons);

    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    PersonInfo* operator[](std::size_t i) const { return (*source)[rows[i]].get(); }
    PersonInfo* at(std::size_t i) const { return i < rows.size() ? (*this)[i] : nullptr; }

    const std::shared_ptr<const Snapshot>& snapshot() const { return source; }
    // Positions in the snapshot, in list order.
    const std::vector<uint32_t>& snapshotRows() const { return rows; }

    class const_iterator {
    public:
        const_iterator(const PersonList* list, std::size_t i) : list(list), i(i) {}
        PersonInfo* operator*() const { return (*list)[i]; }
        const_iterator& operator++() { ++i; return *this; }
        bool operator!=(const const_iterator& o) const { return i != o.i; }
        bool operator==(const const_iterator& o) const { return i == o.i; }

    private:
        const PersonList* list;
        std::size_t i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, rows.size()}; }

private:
    std::shared_ptr<const Snapshot> source;
    std::vector<uint32_t> rows;
};
