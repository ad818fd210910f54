#pragma once
// System-wide notifications by name (notify_post). Nothing leaves the
// process: each post is recorded in the system log and the in-memory list.

#include <string>
#include <vector>

// 0, as the notification service answers a post.
unsigned notify_post(const char* name);

class SystemNotifications {
public:
    // The posted names, oldest first.
    static std::vector<std::string> recordedPosts();
    static void resetRecorded();
};
