/*
 * Each getter asks UIFont for one of two Helvetica faces at a fixed point size; none reads or
 * keeps any state, so they can be called in any order.
 */
#include "StandardSkin.h"

namespace {

constexpr const char* kRegular = "Helvetica";
constexpr const char* kBold = "Helvetica-Bold";

}  // namespace

// Five getters give regular 12, each with its own literal: changing the size here leaves the other
// four as they are.
Ref<UIFont> StandardSkin::getStandardFont() const { return UIFont::fontWithName(kRegular, 12); }
Ref<UIFont> StandardSkin::getDigitLettersFont() const { return UIFont::fontWithName(kBold, 16); }
Ref<UIFont> StandardSkin::getMainCharFont() const { return UIFont::fontWithName(kBold, 32); }
Ref<UIFont> StandardSkin::getFaceViewTextFont() const { return UIFont::fontWithName(kRegular, 12); }
Ref<UIFont> StandardSkin::getContactListTextFont() const { return UIFont::fontWithName(kRegular, 12); }
Ref<UIFont> StandardSkin::getDialedContactNameFont() const { return UIFont::fontWithName(kRegular, 12); }
Ref<UIFont> StandardSkin::getDialedContactTimeFont() const { return UIFont::fontWithName(kRegular, 12); }
Ref<UIFont> StandardSkin::getDialingLineFont() const { return UIFont::fontWithName(kBold, 32); }
