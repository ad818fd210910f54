/*
 * Offers the compose sheet for a fixed table of services. Both static methods look the type up in
 * that table and check the system version; isAvailableForServiceType then reads the accounts file,
 * while composeViewControllerForServiceType builds a titled sheet without looking at accounts. The
 * answer arrives through didFinish, which turns it into a result code for the completion handler.
 */
#include "social/SLComposeViewController.h"

#include "accounts/ACAccountStore.h"
#include "foundation/PropertyList.h"
#include "uikit/UIDevice.h"

namespace {

// The type is what callers pass, accountsEntry the key in the accounts file and title the text
// shown. Key and title can differ, as "SinaWeibo" and "Sina Weibo" do.
struct Service {
    const char* type;
    const char* accountsEntry;
    const char* title;
};

constexpr Service kServices[] = {
    {SLServiceTypeFacebook, "Facebook", "Facebook"},
    {SLServiceTypeTwitter, "Twitter", "Twitter"},
    {SLServiceTypeSinaWeibo, "SinaWeibo", "Sina Weibo"},
};

const Service* serviceOf(const std::string& type) {
    for (const Service& service : kServices)
        if (type == service.type)
            return &service;
    return nullptr;
}

bool frameworkPresent() {
    return UIDevice::currentDevice()->systemVersionValue() >= 6.0;
}

}  // namespace

bool SLComposeViewController::isAvailableForServiceType(const std::string& serviceType) {
    const Service* service = serviceOf(serviceType);
    if (!service || !frameworkPresent())
        return false;
    std::optional<PlistValue> file = PropertyList::readFile(ACAccountStore::kAccountsPath);
    const PlistDictionary* all = file ? file->dictionary() : nullptr;
    // The default iterator only fills the gap when there is no dictionary; the !all test below
    // comes first, so it is never compared.
    auto entry = all ? all->find(service->accountsEntry) : PlistDictionary::const_iterator();
    if (!all || entry == all->end() || !entry->second.dictionary())
        return false;
    auto accounts = entry->second.dictionary()->find("Accounts");
    return accounts != entry->second.dictionary()->end() && accounts->second.array() &&
           !accounts->second.array()->empty();
}

Ref<SLComposeViewController> SLComposeViewController::composeViewControllerForServiceType(
    const std::string& serviceType) {
    const Service* service = serviceOf(serviceType);
    if (!service || !frameworkPresent())
        return nullptr;
    Ref<SLComposeViewController> sheet = make<SLComposeViewController>();
    if (!sheet->initWithTitle(service->title, "Post"))
        return nullptr;
    sheet->service = serviceType;
    return sheet;
}

void SLComposeViewController::didFinish(bool posted) {
    // Without a handler the answer is still recorded by the base class.
    if (completion)
        completion(posted ? SLComposeViewControllerResultDone : SLComposeViewControllerResultCancelled);
}
