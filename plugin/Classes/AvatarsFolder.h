#pragma once
// The photo favourites' folder on the device: their two databases, the
// pictures and the "STR_" string table, the folder being opened as a bundle.

#include <string>

#include "runtime/Ref.h"
#include "uikit/UIImage.h"

class AvatarsFolder {
public:
    static constexpr const char* kPath = "/var/mobile/Library/VelqoDialer/avatars";
    static constexpr const char* kEmptyAvatar = "emptyAvatar.png";

    // The text of a key of the folder's default string table; the key itself
    // when the table has no such entry.
    static std::string localizedString(const std::string& key);
    // A picture of the folder by file name; null when it is missing or
    // unreadable, and for a name that would leave the folder ("/" or "..").
    static Ref<UIImage> imageNamed(const std::string& fileName);
};
