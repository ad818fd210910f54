/*
 * Answers text message sends without a modem: a send reads the service property list, combines it
 * with the accepts flag and the address, and records the message with its answer. The messages and
 * the accepts flag sit behind the mutex, while availability is a separate atomic flag that decides
 * whether sharedMessageCenter hands the centre out.
 */
#include "coretelephony/CTMessageCenter.h"

#include <atomic>

#include "foundation/NSLog.h"
#include "foundation/PreferenceValue.h"
#include "foundation/PropertyList.h"

REGISTER_OBJECT_CLASS(CTMessageCenter)

namespace {

std::atomic<bool>& availableFlag() {
    static std::atomic<bool> flag{true};
    return flag;
}

// Made once and never released, so a send thread still running at exit
// finds it.
CTMessageCenter& theCenter() {
    static auto* holder = new Ref<CTMessageCenter>(make<CTMessageCenter>());
    return **holder;
}

}  // namespace

CTMessageCenter* CTMessageCenter::sharedMessageCenter() {
    // Taking the centre away does not destroy it: pointers handed out earlier stay valid, and its
    // recorded messages are there when it comes back.
    if (!availableFlag().load())
        return nullptr;
    return &theCenter();
}

void CTMessageCenter::setAvailable(bool available) { availableFlag().store(available); }

bool CTMessageCenter::hasCellularService() {
    std::optional<PlistValue> file = PropertyList::readFile(kServicePath);
    if (!file || !file->dictionary())
        return true;
    return PreferenceValue::readBool((*file)["InService"]).value_or(true);
}

bool CTMessageCenter::sendSMSWithText(const std::string& text, const std::optional<std::string>&,
                                      const std::string& address) {
    // Read before the lock is taken, so that file access does not hold up other threads using the
    // centre.
    const bool service = hasCellularService();
    bool answer = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        answer = accepts && service && !address.empty();
        messages.push_back(Message{text, address, answer});
    }
    if (answer)
        NSLog("CTMessageCenter: SMS to %s, %zu bytes", address.c_str(), text.size());
    else if (!service)
        NSLog("CTMessageCenter: no cellular service, SMS to %s not sent", address.c_str());
    return answer;
}

std::vector<CTMessageCenter::Message> CTMessageCenter::sentMessages() const {
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
}

void CTMessageCenter::setAcceptsMessages(bool value) {
    std::lock_guard<std::mutex> lock(mutex);
    accepts = value;
}

void CTMessageCenter::resetForTesting() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
        accepts = true;
    }
    setAvailable(true);
}
