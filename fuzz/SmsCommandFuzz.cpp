// The quick SMS's send: whatever number and text a command carries, the
// message centre gets that number and text (a NUL dropped from the text; a
// number holding one is no number), and the message the SMS database then
// holds as the newest is the same number and text: never another.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "JBVelqoDialerWrapper.h"
#include "SMSDatabase.h"
#include "coretelephony/CTMessageCenter.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/DeviceDatabases.h"
#include "foundation/DevicePaths.h"

namespace {

// An empty SMS database, made once and copied before each input.
const std::string& emptyDatabase() {
    static const std::string path = [] {
        const std::string& root = Fuzz::setUp();
        if (!DeviceDatabases::writeSmsDatabase(root))
            Fuzz::fail("cannot write the SMS database");
        const std::string copy = root + "/../empty-sms.db";
        std::filesystem::copy_file(DevicePaths::map(SMSDatabase::kPath), copy);
        return copy;
    }();
    return path;
}

struct Stored {
    std::string address;
    std::string text;
};

std::optional<Stored> newestMessage() {
    SQLiteDatabase db;
    if (!db.openDevicePath(SMSDatabase::kPath, SQLiteDatabase::OpenMode::ReadOnly))
        return std::nullopt;
    auto statement = db.prepare("SELECT address, text FROM message ORDER BY ROWID DESC LIMIT 1");
    if (!statement || statement->step() != SQLiteStatement::Step::Row)
        return std::nullopt;
    return Stored{statement->columnText(0), statement->columnText(1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string& empty = emptyDatabase();
    std::filesystem::copy_file(empty, DevicePaths::map(SMSDatabase::kPath),
                               std::filesystem::copy_options::overwrite_existing);
    CTMessageCenter::sharedMessageCenter()->resetForTesting();

    Fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    JBVelqoDialerWrapper::SMSCommand command;
    command.number = input.piece();
    command.text = input.rest();

    // Once into a new conversation, and with the flag once more into it.
    for (int send = 0; send < (flags & 1 ? 2 : 1); ++send) {
        std::optional<JBVelqoDialerWrapper::SendError> error = JBVelqoDialerWrapper::executeCommandThread(command);
        if (command.number.empty() || command.number.find('\0') != std::string::npos) {
            if (!error)
                Fuzz::fail("a message without a number went");
            if (newestMessage() || !CTMessageCenter::sharedMessageCenter()->sentMessages().empty())
                Fuzz::fail("a message without a number went or was stored");
            return 0;
        }
        if (error)
            Fuzz::fail("a message with a number failed");
        const std::vector<CTMessageCenter::Message> sent = CTMessageCenter::sharedMessageCenter()->sentMessages();
        std::string text = command.text;
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        if (sent.empty() || sent.back().address != command.number || sent.back().text != text)
            Fuzz::fail("the message centre got another number or text than the command's");
        std::optional<Stored> stored = newestMessage();
        if (!stored)
            Fuzz::fail("a message that went was not stored");
        if (stored->address != command.number)
            Fuzz::fail("the stored message has another number than the one it went to");
        if (stored->text != text)
            Fuzz::fail("the stored message has another text than the one that went");
    }
    return 0;
}
