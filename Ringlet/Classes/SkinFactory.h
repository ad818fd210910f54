#pragma once
// Gives a skin by name. There is one skin, the standard skin, which every
// name (none included) gives. The factory and its skin are made once, under
// a lock, at the first sharedSkinFactory of the process, and live until it
// ends.

#include <string>

#include "ApplicationSkinProtocol.h"
#include "StandardSkin.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class SkinFactory : public Object {
    OBJECT_CLASS(SkinFactory, Object)
public:
    static SkinFactory* sharedSkinFactory();

    ApplicationSkinProtocol* getSkinByName(const std::string& name) const { return standardSkin(); }

    ApplicationSkinProtocol* standardSkin() const { return skin.get(); }
    void setStandardSkin(Ref<StandardSkin> value) { skin = std::move(value); }

private:
    Ref<StandardSkin> skin;
};
