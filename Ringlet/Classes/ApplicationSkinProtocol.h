/*
 * One getter for each text role, all pure virtual, so a screen asks for a font by its role and the
 * skin behind the interface alone settles face and size.
 */
#pragma once
// A skin: the fonts of the dialer's screens.

#include "runtime/Ref.h"
#include "uikit/UIFont.h"

class ApplicationSkinProtocol {
public:
    virtual ~ApplicationSkinProtocol() = default;
    virtual Ref<UIFont> getStandardFont() const = 0;
    virtual Ref<UIFont> getDigitLettersFont() const = 0;
    virtual Ref<UIFont> getMainCharFont() const = 0;
    virtual Ref<UIFont> getFaceViewTextFont() const = 0;
    virtual Ref<UIFont> getContactListTextFont() const = 0;
    virtual Ref<UIFont> getDialedContactNameFont() const = 0;
    virtual Ref<UIFont> getDialedContactTimeFont() const = 0;
    virtual Ref<UIFont> getDialingLineFont() const = 0;
};
