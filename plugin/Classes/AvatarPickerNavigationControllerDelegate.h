#pragma once
// What the avatar picker tells whoever opened it.

#include <cstdint>

class AvatarPickerNavigationConroller;

class AvatarPickerNavigationControllerDelegate {
public:
    virtual ~AvatarPickerNavigationControllerDelegate() = default;
    // avatarPickerNavigationControllerDidCancel: - the picker never sends it.
    virtual void avatarPickerNavigationControllerDidCancel(AvatarPickerNavigationConroller* picker) = 0;
    // avatarPickerNavigationController:shouldContinueAfterSelectingAvatar:
    virtual void avatarPickerNavigationController(AvatarPickerNavigationConroller* picker, int32_t avatarId) = 0;
};
