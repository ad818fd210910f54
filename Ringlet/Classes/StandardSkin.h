#pragma once
// The one skin: Helvetica at 12 points for texts, bold at 16 for the keys'
// letters and at 32 for the main characters and the dialling line. Each font
// is made anew on every call.

#include "ApplicationSkinProtocol.h"
#include "runtime/Class.h"

class StandardSkin : public Object, public ApplicationSkinProtocol {
    OBJECT_CLASS(StandardSkin, Object)
public:
    Ref<UIFont> getStandardFont() const override;
    Ref<UIFont> getDigitLettersFont() const override;
    Ref<UIFont> getMainCharFont() const override;
    Ref<UIFont> getFaceViewTextFont() const override;
    Ref<UIFont> getContactListTextFont() const override;
    Ref<UIFont> getDialedContactNameFont() const override;
    Ref<UIFont> getDialedContactTimeFont() const override;
    Ref<UIFont> getDialingLineFont() const override;
};
