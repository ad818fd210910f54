#pragma once
// What the completion label tells its delegate. Optional: the label sends it
// only when the delegate answers respondsToFingerHold() with true.

class UIPhoneNumberAutoCompleteDelegate {
public:
    virtual ~UIPhoneNumberAutoCompleteDelegate() = default;

    virtual bool respondsToFingerHold() const { return false; }
    // The completion was touched and held for two seconds.
    virtual void fingerHold() {}
};
