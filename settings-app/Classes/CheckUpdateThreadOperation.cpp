/*
 * Fetches a short text over the network on a detached thread, reduces status and body to a
 * dictionary of three strings, and hands that to a callback on the main thread. startThread only
 * wraps executeCheckUpdateThread, which blocks its thread twice: for the request, then for the
 * callback. resultFor and versionValue use no object state, so they can be called on their own.
 */
#include "CheckUpdateThreadOperation.h"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

#include "foundation/NSThread.h"
#include "foundation/RunLoop.h"
#include "net/NSURLConnection.h"

namespace {

bool isUTF8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads and makes c negative for an ill-formed or
        // cut-off one, so the loop has no step of its own.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string withoutCR(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

CheckUpdateThreadOperation* CheckUpdateThreadOperation::initWithActivationURL(const std::string& url, Object* who,
                                                                              Action what) {
    checkUpdateURL = url;
    target = who;
    action = std::move(what);
    return this;
}

void CheckUpdateThreadOperation::dealloc() {
    action = nullptr;
    Object::dealloc();
}

void CheckUpdateThreadOperation::startThread() {
    // The closure owns a reference, so the object outlives a caller that lets go of it right after
    // this call.
    Ref<CheckUpdateThreadOperation> self(this);
    NSThread::detachNewThread([self] { self->executeCheckUpdateThread(); });
}

float CheckUpdateThreadOperation::versionValue(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return 0;
    const char* first = text.data() + start;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (*first == '+')
        ++first;
    float value = 0;
    // With no number, or one out of range, value keeps its 0.
    std::from_chars(first, text.data() + text.size(), value);
    // "inf" and "nan" read as numbers, but name no version.
    return std::isfinite(value) ? value : 0;
}

CheckUpdateThreadOperation::Result CheckUpdateThreadOperation::resultFor(int statusCode, const std::string& body) {
    std::string version = "0", packageURL;
    if (statusCode == 200 && !body.empty() && isUTF8(body)) {
        const size_t end = body.find('\n');
        version = withoutCR(body.substr(0, end));
        if (end != std::string::npos) {
            // For "6.12\r\nabc\r\n" end is 5 and next is 10, so 4 characters are taken and "abc"
            // remains; without a second newline the rest of the body is the URL.
            const size_t next = body.find('\n', end + 1);
            packageURL = withoutCR(body.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1));
        }
    }
    return {{"statuscode", std::to_string(statusCode)}, {"version", version}, {"packageURL", packageURL}};
}

void CheckUpdateThreadOperation::executeCheckUpdateThread() {
    NSURLRequest request;
    request.URL = checkUpdateURL;
    request.timeoutInterval = kTimeout;
    request.maximumBodyLength = kMaximumLength;
    Result result;
    NSURLConnection::sendSynchronousRequest(
        request, [&](const NSHTTPURLResponse& response, const std::string& body, const std::optional<NSError>& error) {
            // An answer too long to be a version file keeps its status and nothing of its body.
            const bool tooLong = error && error->code == NSURLErrorDataLengthExceedsMaximum;
            result = resultFor(error && !tooLong ? 0 : response.statusCode, error ? std::string() : body);
        });
    Ref<CheckUpdateThreadOperation> self(this);
    // The closure may borrow result because this call returns only after it has run.
    RunLoop::main().performAndWait([self, &result] {
        if (self->target.get() && self->action)
            self->action(result);
    });
}
