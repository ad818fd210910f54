/*
 * Records posted notification names in a list guarded by one mutex and in the system log.
 */
#include "system/SystemNotifications.h"

#include <mutex>

#include "system/SystemLog.h"

namespace {

std::mutex& postMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& posts() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

unsigned notify_post(const char* name) {
    // A null name is recorded as an empty one.
    const std::string text = name ? name : "";
    {
        // Held for the list only; the log is written after it is released.
        std::lock_guard<std::mutex> lock(postMutex());
        posts().push_back(text);
    }
    SystemLog::append("notify_post " + text);
    return 0;
}

std::vector<std::string> SystemNotifications::recordedPosts() {
    std::lock_guard<std::mutex> lock(postMutex());
    return posts();
}

void SystemNotifications::resetRecorded() {
    std::lock_guard<std::mutex> lock(postMutex());
    posts().clear();
}
