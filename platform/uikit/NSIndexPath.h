#pragma once
// The place of a row in a table: a section and a row within it. Index paths
// are values: compare them with isEqual or compare, never by identity.

#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSIndexPath : public Object {
    OBJECT_CLASS(NSIndexPath, Object)
public:
    NSIndexPath(long row, long section) : rowIndex(row), sectionIndex(section) {}

    static Ref<NSIndexPath> indexPathForRow(long row, long section) { return make<NSIndexPath>(row, section); }

    long row() const { return rowIndex; }
    long section() const { return sectionIndex; }

    bool isEqual(const NSIndexPath& other) const {
        return rowIndex == other.rowIndex && sectionIndex == other.sectionIndex;
    }
    bool operator==(const NSIndexPath& other) const { return isEqual(other); }
    // Section first, then row: -1, 0 or 1.
    int compare(const NSIndexPath& other) const {
        if (sectionIndex != other.sectionIndex)
            return sectionIndex < other.sectionIndex ? -1 : 1;
        if (rowIndex != other.rowIndex)
            return rowIndex < other.rowIndex ? -1 : 1;
        return 0;
    }

private:
    long rowIndex;
    long sectionIndex;
};
