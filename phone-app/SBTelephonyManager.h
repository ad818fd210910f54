#pragma once
// The telephony state the system keeps: whether a call is going on.
// Class method:    +sharedTelephonyManager  SBTelephonyManager*()
// Runtime method:  activeCallExists         bool()

#include "runtime/Class.h"
#include "runtime/Ref.h"

class SBTelephonyManager : public Object {
    OBJECT_CLASS_WITH_METHODS(SBTelephonyManager, Object)
public:
    static SBTelephonyManager* sharedTelephonyManager();

    bool activeCallExists() const { return callActive; }
    // The stand-in's way to start and end a call.
    void setActiveCallExists(bool value) { callActive = value; }

private:
    static void registerMethods(Class& cls);
    bool callActive = false;
};
