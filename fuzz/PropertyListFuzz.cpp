// The property-list reader, binary and XML alike: any bytes give a value or
// nothing, and a value read comes back the same once it has been written,
// in either format, and read again (the programs rewrite the files they
// read), a binary file about as small as it was.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <unicode/unistr.h>

#include "FuzzSupport.h"
#include "foundation/PropertyList.h"

namespace {

// Whether the text is well-formed UTF-8. Texts that are not have no
// faithful form in either format (the binary writer turns them into
// Unicode), so the round trip leaves them out.
bool wellFormed(const std::string& s) {
    std::string again;
    icu::UnicodeString::fromUTF8(s).toUTF8String(again);
    return again == s;
}

const char* typeName(PlistValue::Type type) {
    static const char* const kNames[] = {"none", "dictionary", "array", "string", "integer",
                                         "real", "boolean", "date", "data", "uid"};
    return kNames[static_cast<int>(type)];
}

std::string text(const PlistValue& v) {
    if (const std::string* s = v.string())
        return "\"" + *s + "\" (" + std::to_string(s->size()) + " bytes)";
    if (const std::string* d = v.data())
        return "data of " + std::to_string(d->size()) + " bytes";
    if (auto i = v.integer())
        return std::to_string(*i);
    if (auto u = v.unsignedInteger())
        return std::to_string(*u);
    if (auto r = v.real())
        return std::to_string(*r);
    return typeName(v.type());
}

// Where the two values differ, "" when they do not. NaN equals NaN, and
// dates are left out: libplist keeps a date in whole seconds and
// microseconds of 32 bits each.
std::string difference(const PlistValue& a, const PlistValue& b, const std::string& at) {
    // XML has no reference type: a reference is written as the dictionary
    // {"CF$UID": n} that stands for one.
    if (a.type() == PlistValue::Type::Uid && b.dictionary() && b.dictionary()->size() == 1 &&
        b["CF$UID"].integer() == static_cast<int64_t>(*a.uid()))
        return "";
    if (a.type() != b.type())
        return at + ": " + typeName(a.type()) + " became " + typeName(b.type());
    switch (a.type()) {
    case PlistValue::Type::Dictionary: {
        const PlistDictionary& x = *a.dictionary();
        const PlistDictionary& y = *b.dictionary();
        for (auto i = x.begin(), j = y.begin(); i != x.end() || j != y.end(); ++i, ++j) {
            if (i == x.end() || j == y.end())
                return at + ": the keys changed";
            if (!wellFormed(i->first))
                return "";
            if (i->first != j->first)
                return at + ": the key \"" + i->first + "\" changed";
            if (std::string d = difference(i->second, j->second, at + "/" + i->first); !d.empty())
                return d;
        }
        return "";
    }
    case PlistValue::Type::Array: {
        const PlistArray& x = *a.array();
        const PlistArray& y = *b.array();
        if (x.size() != y.size())
            return at + ": " + std::to_string(x.size()) + " items became " + std::to_string(y.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::string d = difference(x[i], y[i], at + "/" + std::to_string(i)); !d.empty())
                return d;
        return "";
    }
    case PlistValue::Type::Real:
        if ((std::isnan(*a.real()) && std::isnan(*b.real())) || *a.real() == *b.real())
            return "";
        break;
    case PlistValue::Type::Date:
        return "";
    case PlistValue::Type::String:
        if (!wellFormed(*a.string()) || a == b)
            return "";
        break;
    default:
        if (a == b)
            return "";
        break;
    }
    return at + ": " + text(a) + " became " + text(b);
}

void roundTrip(const PlistValue& value, PropertyList::Format format, const char* name, const std::string& read) {
    const std::string written = PropertyList::serialize(value, format);
    if (written.empty()) {
        // The one refusal of a value read: XML cannot hold a NUL in a text.
        if (PropertyList::writtenSize(value, format))
            Fuzz::fail(std::string("a value read cannot be written in its ") + name + " form");
        return;
    }
    // Shared objects stay shared: a binary file written again is not much
    // larger than it was (a real may double, an ill-formed text triple).
    if (format == PropertyList::Format::Binary && read.compare(0, 8, "bplist00") == 0 &&
        written.size() > 4 * read.size() + 64)
        Fuzz::fail("a binary file read grows from " + std::to_string(read.size()) + " to " +
                   std::to_string(written.size()) + " bytes written again");
    std::optional<PlistValue> again = PropertyList::parse(written);
    if (!again)
        Fuzz::fail(std::string("a value read does not read back from its ") + name + " form");
    if (std::string d = difference(value, *again, ""); !d.empty())
        Fuzz::fail(std::string("a value read reads back changed from its ") + name + " form at " + d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<PlistValue> value = PropertyList::parse(bytes);
    if (!value)
        return 0;
    (void)value->boolValue();
    (void)value->integerValue();
    roundTrip(*value, PropertyList::Format::Binary, "binary", bytes);
    roundTrip(*value, PropertyList::Format::Xml, "XML", bytes);
    return 0;
}
