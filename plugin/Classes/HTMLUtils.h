#pragma once
// Entity encoding of texts that go into the XML export's attributes.

#include <string>

class HTMLUtils {
public:
    // The text without its double quotation marks and apostrophes.
    static std::string makeHTMLSafe(const std::string& text);
    // "&", the double quotation mark, the apostrophe, ">" and "<" as entities;
    // the ampersand first, so no entity is encoded twice.
    static std::string htmlEncode(const std::string& text);
};
