#pragma once
// What the search view tells its host. Every operation is optional: the
// search view sends one only when the delegate answers respondsTo...() with
// true.

#include <string>

class UIVelqoDialerViewDelegate {
public:
    virtual ~UIVelqoDialerViewDelegate() = default;

    virtual bool respondsToAddressBookChanged() const { return false; }
    virtual void addressBookChanged() {}

    virtual bool respondsToAutoOffNumKeys() const { return false; }
    // The text the number display is to show after search mode switched
    // itself off: the typed keys as digits, the last key, or empty.
    virtual void autoOffNumKeys(const std::string& keys) {}

    virtual bool respondsToSearchFinished() const { return false; }
    virtual void searchFinished(unsigned count) {}
};
