#pragma once
// The telephony message centre that sends text messages.
//
// There is no modem here: a send is recorded (sentMessages) and answered
// with the answer that is set (YES unless a test says otherwise), and NO
// while the device root says the phone has no cellular service: the
// property list kServicePath with "InService" false (without the file, or
// without a readable "InService", the phone has the service). Each send gets
// one line in the system log, naming its recipient and length, or why it
// was refused. The centre is shared and may be asked from any thread. A
// test can take it away (setAvailable(false)): then sharedMessageCenter
// answers none, as on a device without telephony.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class CTMessageCenter : public Object {
    OBJECT_CLASS(CTMessageCenter, Object)
public:
    struct Message {
        std::string text;
        std::string address;
        bool sent = false;  // the answer the centre gave
    };

    static constexpr const char* kServicePath = "/var/wireless/Library/Preferences/CellularService.plist";

    // Null while the centre is taken away.
    static CTMessageCenter* sharedMessageCenter();
    // Whether the device root gives the phone a cellular service, read anew
    // at each call.
    static bool hasCellularService();
    static void setAvailable(bool available);

    // sendSMSWithText:serviceCenter:toAddress: - whether the message went.
    [[nodiscard]] bool sendSMSWithText(const std::string& text, const std::optional<std::string>& serviceCenter,
                                       const std::string& address);

    // Every message asked for, oldest first.
    std::vector<Message> sentMessages() const;
    void setAcceptsMessages(bool accepts);
    // Back to a fresh centre: nothing sent, accepting, available.
    void resetForTesting();

private:
    mutable std::mutex mutex;
    std::vector<Message> messages;
    bool accepts = true;
};
