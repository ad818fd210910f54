// tel: and mailto: links: whatever a number, address, subject or body
// holds, each stays one part of its link (nothing it holds can add a
// query, a fragment or another field) and decodes back to itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "DialerController.h"
#include "FuzzSupport.h"
#include "JBVelqoDialerWrapper.h"
#include "foundation/URLEncoding.h"

namespace {

// Only unreserved characters, the kept ones and well-formed escapes.
void checkEncoded(const std::string& encoded, const std::string& keep, const char* what) {
    // Walks the text byte by byte. A byte outside the plain set has to open a percent escape;
    // anything else fails the input.
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(encoded[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' ||
                           (c != 0 && keep.find(static_cast<char>(c)) != std::string::npos);
        if (plain)
            continue;
        // An escape needs two more bytes after the percent sign: "%41" has size 3, so 0 + 2 is
        // inside, while a cut "%4" has size 2 and fails before its digits are read.
        if (c != '%' || i + 2 >= encoded.size() || URLEncoding::hexDigitValue(encoded[i + 1]) < 0 ||
            URLEncoding::hexDigitValue(encoded[i + 2]) < 0)
            Fuzz::fail(std::string("the encoded ") + what + " holds a character of the URL's own");
        // Moves to the second hex digit; the loop's own step then passes it.
        i += 2;
    }
}

void checkComponent(const std::string& value, const std::string& keep, const char* what) {
    const std::string encoded = URLEncoding::encodeComponent(value, keep);
    checkEncoded(encoded, keep, what);
    if (URLEncoding::decodeComponent(encoded) != value)
        Fuzz::fail(std::string("the encoded ") + what + " does not decode back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    Fuzz::FuzzInput input(data, size);
    const std::string recipient = input.piece();
    const std::string subject = input.piece();
    const std::string body = input.rest();

    // The number is the raw rest of the input, not digits alone, so any byte can reach the link.
    const std::string tel = DialerController::telURL(body);
    if (tel.rfind("tel:", 0) != 0)
        Fuzz::fail("a tel: link does not begin with tel:");
    // Only "*" and "+" may stand unescaped, the same set telURL keeps, so a "#" in a number has to
    // arrive as an escape.
    checkEncoded(tel.substr(4), "*+", "number");
    if (URLEncoding::decodeComponent(tel.substr(4)) != body)
        Fuzz::fail("a tel: link does not decode to its number");

    // Once the values are escaped, the only "?" and "&" left are the link's own, so finding a
    // second one means that a value broke out of its part.
    const std::string mail = JBVelqoDialerWrapper::mailtoURL(recipient, subject, body);
    const std::size_t query = mail.find('?');
    const std::size_t amp = mail.find('&');
    if (mail.rfind("mailto:", 0) != 0 || query == std::string::npos || amp == std::string::npos ||
        mail.find('?', query + 1) != std::string::npos || mail.find('&', amp + 1) != std::string::npos ||
        mail.find('#') != std::string::npos)
        Fuzz::fail("a mailto: link holds more parts than its three");
    // The positions come from the two separators. In "mailto:a?subject=b&body=c" query is 8 and
    // amp is 18: the recipient is 1 byte from 7, the subject 18 - 8 - 9 = 1 byte from 17, and the
    // body starts at 24.
    if (URLEncoding::decodeComponent(mail.substr(7, query - 7)) != recipient ||
        mail.compare(query, 9, "?subject=") != 0 ||
        URLEncoding::decodeComponent(mail.substr(query + 9, amp - query - 9)) != subject ||
        mail.compare(amp, 6, "&body=") != 0 || URLEncoding::decodeComponent(mail.substr(amp + 6)) != body)
        Fuzz::fail("a mailto: link does not decode to its parts");

    checkComponent(recipient, "@+", "address");
    checkComponent(subject, "", "subject");
    (void)URLEncoding::decodeComponent(body, URLEncoding::PlusSign::kSpace);
    return 0;
}
