/*
 * Sets up Facebook and Twitter at start and routes logins and logouts to them by identifier. load
 * applies the process-wide settings first and creates the registry last, so both services are
 * built with those settings in place. The registry is one map from identifier to service:
 * createSocialService fills it, and login and logout look a service up there and pass the call on.
 */
#include "Socializer.h"

#include <mutex>

#include "SFacebookService.h"
#include "STwitterService.h"
#include "Socializer Helpers/Facebook+Fix.h"
#include "facebook/Facebook.h"
#include "security/SecKeychain.h"
#include "twitter/TWRequest.h"

// Build settings; empty or placeholder values unless the build gives them.
#ifndef SOCIALIZER_FACEBOOK_APP_ID
#define SOCIALIZER_FACEBOOK_APP_ID ""
#endif
#ifndef SOCIALIZER_TWITTER_CONSUMER_KEY
#define SOCIALIZER_TWITTER_CONSUMER_KEY ""
#endif
#ifndef SOCIALIZER_TWITTER_CONSUMER_SECRET
#define SOCIALIZER_TWITTER_CONSUMER_SECRET ""
#endif
#ifndef SOCIALIZER_FACEBOOK_GRAPH_URL
#define SOCIALIZER_FACEBOOK_GRAPH_URL "https://graph.facebook.com"
#endif
#ifndef SOCIALIZER_TWITTER_REST_URL
#define SOCIALIZER_TWITTER_REST_URL "https://api.twitter.com"
#endif
#ifndef SOCIALIZER_TWITTER_SEARCH_URL
#define SOCIALIZER_TWITTER_SEARCH_URL "https://search.twitter.com"
#endif

// Must run before anything else calls sharedInstance, which would otherwise build the services
// without these settings.
void Socializer::load() {
    // A running app keeps its credentials between runs.
    SecKeychain::useFileStore();
    SFacebookService::setApplicationId(SOCIALIZER_FACEBOOK_APP_ID);
    Facebook::setGraphURL(SOCIALIZER_FACEBOOK_GRAPH_URL);
    TWRequest::setConsumerCredentials(SOCIALIZER_TWITTER_CONSUMER_KEY, SOCIALIZER_TWITTER_CONSUMER_SECRET);
    STwitterService::setRESTURL(SOCIALIZER_TWITTER_REST_URL);
    STwitterService::setSearchURL(SOCIALIZER_TWITTER_SEARCH_URL);
    installFacebookFix();
    (void)sharedInstance();
}

Socializer& Socializer::sharedInstance() {
    // The static is built once even if threads race for it. Service creation must not call
    // sharedInstance, because init runs inside that initialization.
    static Socializer* instance = [] {
        Socializer* made = make<Socializer>().leak();  // lives as long as the process
        made->init();
        return made;
    }();
    return *instance;
}

void Socializer::init() {
    (void)createSocialService(&SFacebookService::facebookClass());
    (void)createSocialService(&STwitterService::twitterClass());
}

bool Socializer::createSocialService(const SServiceClass* serviceClass) {
    if (!serviceClass)
        return false;
    Ref<SSocialNetworkService> service = SSocialNetworkService::loadFromFile(*serviceClass);
    // A restored service is used as it is; init is called only on a new one.
    if (!service) {
        service = serviceClass->make();
        service->init();
    }
    // A second call for the same class replaces the service registered before.
    _socialServices[std::to_string(serviceClass->serviceIdentifier)] = service;
    return service != nullptr;
}

Ref<SSocialNetworkService> Socializer::serviceForIdentifier(int32_t identifier) const {
    auto it = _socialServices.find(std::to_string(identifier));
    return it == _socialServices.end() ? nullptr : it->second;
}

// The order follows the keys as text, so "10" would come before "2".
std::vector<Ref<SSocialNetworkService>> Socializer::allServices() const {
    std::vector<Ref<SSocialNetworkService>> out;
    for (const auto& [key, service] : _socialServices)
        out.push_back(service);
    return out;
}

// With no service for the identifier nothing happens and the callback is not called.
void Socializer::login(int32_t identifier, SLoginCallback callback) {
    if (Ref<SSocialNetworkService> service = serviceForIdentifier(identifier))
        service->login(std::move(callback));
}

void Socializer::logout(int32_t identifier) {
    if (Ref<SSocialNetworkService> service = serviceForIdentifier(identifier))
        service->logout(nullptr, nullptr);
}
