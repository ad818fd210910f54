#pragma once
// The registry of the social services: one Facebook and one Twitter service,
// each restored from its archive when there is one, found by identifier.
//
// The settings app calls Socializer::load() at the start of its main, before
// its first screen: it switches the keychain to its file, applies the build
// settings (application id, consumer key and secret, hosts), puts the
// Facebook login fix in force, and creates the registry. Nothing goes over
// the network then.

#include <map>
#include <string>
#include <vector>

#include "SSocialNetworkService.h"

class Socializer : public Object {
    OBJECT_CLASS(Socializer, Object)
public:
    static void load();
    static Socializer& sharedInstance();

    // Whether a service now exists for the class; false without one.
    bool createSocialService(const SServiceClass* serviceClass);
    Ref<SSocialNetworkService> serviceForIdentifier(int32_t identifier) const;
    std::vector<Ref<SSocialNetworkService>> allServices() const;
    void login(int32_t identifier, SLoginCallback callback);
    void logout(int32_t identifier);

    Socializer() = default;
    void init();

private:
    std::map<std::string, Ref<SSocialNetworkService>> _socialServices;
};
