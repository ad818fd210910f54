/*
 * Builds a list over chosen rows of an existing snapshot, or over every entry of a new one.
 */
#include "PersonList.h"

#include <numeric>

PersonList::PersonList(std::shared_ptr<const Snapshot> source, std::vector<uint32_t> rows)
    : source(std::move(source)), rows(std::move(rows)) {}

PersonList::PersonList(Snapshot persons)
    : source(std::make_shared<const Snapshot>(std::move(persons))), rows(source->size()) {
    // Three entries give rows 0, 1, 2.
    std::iota(rows.begin(), rows.end(), 0u);
}
