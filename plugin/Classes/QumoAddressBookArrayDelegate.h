#pragma once
// What the contact index tells its owner, always on the main thread.

class QumoAddressBookArrayDelegate {
public:
    virtual ~QumoAddressBookArrayDelegate() = default;

    // The address book reported a change made outside this process.
    virtual void addressBookChanged() = 0;
    // A reload began: the index is emptied and refills package by package.
    virtual void reloadDataStarted() = 0;
    // The index is complete and sorted again.
    virtual void reloadDataFinished() = 0;
};
