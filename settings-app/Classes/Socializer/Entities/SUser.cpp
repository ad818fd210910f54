/*
 * Archives a user under fixed text keys and describes it; the reading and writing methods must
 * keep the same keys and the same kind for each, or stored users lose fields.
 */
#include "SUser.h"

void SUser::initWithCoder(NSKeyedUnarchiver& coder) {
    SEntity::initWithCoder(coder);
    username_ = coder.decodeString("username");
    firstname_ = coder.decodeString("firstname");
    lastname_ = coder.decodeString("lastname");
    name_ = coder.decodeString("name");
    website_ = coder.decodeURL("website");
    email_ = coder.decodeString("email");
    moto_ = coder.decodeString("moto");
    userImageUrl_ = coder.decodeURL("userImageUrl");
}

void SUser::encodeWithCoder(NSKeyedArchiver& coder) const {
    SEntity::encodeWithCoder(coder);
    coder.encodeString(username_, "username");
    coder.encodeString(firstname_, "firstname");
    coder.encodeString(lastname_, "lastname");
    coder.encodeString(name_, "name");
    coder.encodeURL(website_, "website");
    coder.encodeString(email_, "email");
    coder.encodeString(moto_, "moto");
    // Goes through the virtual getter, so an SFBUser stores its computed address; after reading,
    // its override still computes the address afresh and ignores the stored one.
    coder.encodeURL(userImageUrl(), "userImageUrl");
}

std::string SUser::description() const {
    return "User [" + std::to_string(socialServiceId()) + "]: " + aStr(username_) + ", " + aStr(name_) + ", " +
           aStr(email_) + ", " + aStr(Id());
}
