#include "SkinFactory.h"

#include <mutex>

SkinFactory* SkinFactory::sharedSkinFactory() {
    static std::mutex lock;
    static SkinFactory* sharedSkinFactoryInstance = nullptr;
    std::lock_guard guard(lock);
    if (!sharedSkinFactoryInstance) {
        // Never freed: the factory lives as long as the process.
        sharedSkinFactoryInstance = make<SkinFactory>().leak();
        sharedSkinFactoryInstance->setStandardSkin(make<StandardSkin>());
    }
    return sharedSkinFactoryInstance;
}
