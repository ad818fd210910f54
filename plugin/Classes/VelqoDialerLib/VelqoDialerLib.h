#pragma once
// The plug-in's entry into the Phone app. The hooking framework loads the
// library into every host its filter names; the load-time initialiser
// checks the host, reads the six load-time switches once and replaces the
// Phone app's methods group by group, each group under its switch. What it
// installs is written to VelqoDialerLog, in order.

class Class;

// The switches, read once from "~/Library/Preferences/com.velqo.dialer.plist".
// A missing or unreadable file, a missing key or a value of another type
// counts as off.
struct VelqoDialerSwitches {
    bool confirmVoicemail = false;            // "ConfirmVoicemail": group 1
    bool photosInContacts = false;            // "PhotosInContacts": group 2, below 5.0 only
    bool velqoDialerEnabled = false;          // "VelqoDialerEnabled": group 3
    bool phoneNumberAutoComplete = false;     // "PhoneNumberAutoComplete": group 4, with group 3's switch
    bool facedeckInFavoritesEnabled = false;  // "FacedeckInFavoritesEnabled": group 5
    bool facedeckEnabled = false;             // "FacedeckEnabled": group 6

    static VelqoDialerSwitches read();
};

// The load-time initialiser: runs the hook installer once.
void VelqoDialerLibInitialize();
// The hook installer; installs at most once per process.
void getiPhoneFirmware();
// Whether the class exists.
bool isValid(const Class* cls);
// The system version, read as a number ("4.3.3" reads as 4.3), is 5.0 or more.
bool isiOS5();
