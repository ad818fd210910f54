// The keyed-archive reader, as the social library reads its archives: any
// bytes in a service's archive give the service or nothing, and a service
// read writes back into an archive that reads again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SFacebookService.h"
#include "STwitterService.h"
#include "security/SecKeychain.h"

namespace {

void readAndRewrite(const SServiceClass& cls, const std::string& bytes) {
    Fuzz::writeFile(SSocialNetworkService::serviceFilename(cls), bytes);
    Ref<SSocialNetworkService> service = SSocialNetworkService::loadFromFile(cls);
    if (!service)
        return;
    if (!SSocialNetworkService::saveToFile(cls, *service))
        Fuzz::fail("a service read cannot be written back");
    if (!SSocialNetworkService::loadFromFile(cls))
        Fuzz::fail("a service written back does not read again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    static const bool keychain = [] {
        SecKeychain::useMemoryStore();
        return true;
    }();
    (void)keychain;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readAndRewrite(SFacebookService::facebookClass(), bytes);
    readAndRewrite(STwitterService::twitterClass(), bytes);
    return 0;
}
