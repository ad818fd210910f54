#pragma once
// Property-list values and their files.
//
// PlistValue is an immutable value of one of the property-list types. Its
// accessors never throw: asking for a type the value does not have answers
// "absent" (null or nullopt), which is how the system treats a wrongly typed
// entry. Files are read in the binary or the XML format, whichever they are,
// and written in the format the device uses for them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class PlistValue;
using PlistDictionary = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

class PlistValue {
public:
    enum class Type { None, Dictionary, Array, String, Integer, Real, Boolean, Date, Data, Uid };

    PlistValue() = default;
    PlistValue(std::string s);
    PlistValue(const char* s);
    PlistValue(int i);
    PlistValue(int64_t i);
    PlistValue(long long i);
    PlistValue(double d);
    PlistValue(bool b);
    PlistValue(PlistDictionary d);
    PlistValue(PlistArray a);
    static PlistValue date(double secondsSince2001);
    static PlistValue data(std::string bytes);
    // An integer of the whole unsigned 64-bit range; one that fits the
    // signed range is the same value as the signed integer.
    static PlistValue unsignedInteger(uint64_t i);
    // A keyed archive's object reference (32 bits: libplist reads no more).
    static PlistValue uid(uint32_t i);

    Type type() const;
    bool isNone() const { return type() == Type::None; }

    // Pointers into the value: asking a temporary for one would leave it
    // dangling, so that does not compile.
    const std::string* string() const&;
    const PlistDictionary* dictionary() const&;
    const PlistArray* array() const&;
    const std::string* data() const&;
    const std::string* string() const&& = delete;
    const PlistDictionary* dictionary() const&& = delete;
    const PlistArray* array() const&& = delete;
    const std::string* data() const&& = delete;

    // An integer above the signed 64-bit range answers nullopt here and its
    // value from unsignedInteger(); a negative one nullopt there.
    std::optional<int64_t> integer() const;
    std::optional<uint64_t> unsignedInteger() const;
    std::optional<uint32_t> uid() const;
    std::optional<double> real() const;
    std::optional<bool> boolean() const;
    std::optional<double> date() const;  // seconds since 2001-01-01 00:00 UTC

    // The entry of a dictionary; a None value when this is no dictionary or
    // the key is missing. A temporary answers a copy of its entry.
    const PlistValue& operator[](const std::string& key) const&;
    PlistValue operator[](const std::string& key) const&&;

    // The value read as a switch, as the device reads a stored object's
    // boolean value: a number is true when not zero; a string is true when,
    // after leading whitespace, an optional sign and leading zeros, it begins
    // with "Y", "y", "T", "t" or a digit 1-9. Anything else is false.
    bool boolValue() const;
    // The value read as a number: an integer as it is, a real truncated
    // toward zero, a boolean as 1 or 0, a string by its leading decimal
    // integer (after whitespace, with an optional sign; 0 when there is none,
    // clamped when too large; an integer above the signed range is clamped
    // too). Anything else is 0.
    int64_t integerValue() const;

    bool operator==(const PlistValue& other) const;

private:
    struct DateValue {
        double seconds;
        bool operator==(const DateValue&) const = default;
    };
    struct DataValue {
        std::string bytes;
        bool operator==(const DataValue&) const = default;
    };
    // Only above INT64_MAX; below, the value is an int64_t.
    struct UnsignedValue {
        uint64_t value;
        bool operator==(const UnsignedValue&) const = default;
    };
    struct UidValue {
        uint32_t value;
        bool operator==(const UidValue&) const = default;
    };
    // Containers are shared and never changed after construction, so copies
    // stay cheap.
    std::variant<std::monostate, std::shared_ptr<const PlistDictionary>,
                 std::shared_ptr<const PlistArray>, std::string, int64_t, double, bool,
                 DateValue, DataValue, UnsignedValue, UidValue>
        value;
};

namespace PropertyList {

enum class Format { Binary, Xml };

// Binary or XML, decided by the content: the one reader of property lists
// from outside. Malformed, truncated or empty input gives nullopt, and so
// does input over the budget (logged): more than kMaxBytes, more than
// kMaxObjects values (keys included), a binary file whose shared objects
// would expand beyond kMaxObjects values or kMaxBytes of strings and data,
// or a value that, written again in either format, would be a file this
// reader refuses. The binary writer keeps shared objects shared, but XML
// cannot, so a file of shared objects is read only when their expansion
// fits the budget: whatever is read can be written back and read again.
constexpr uint64_t kMaxObjects = 100000;
constexpr uint64_t kMaxBytes = 64 * 1024 * 1024;
std::optional<PlistValue> parse(const std::string& bytes);

// The whole file at a device path; nullopt when it is missing, larger than
// kMaxBytes (not read at all) or does not parse.
std::optional<PlistValue> readFile(const std::string& devicePath);

// The dictionary a writer should start from before rewriting a file: an
// empty one when the file is missing or empty, the file's dictionary when it
// parses as one, and nullopt when the file holds something else. A nullopt
// file must never be written over, so that no stored data is lost (a writer
// may set it aside first, NSFileManager::moveItemAsideAtPath).
std::optional<PlistDictionary> readDictionaryForUpdate(const std::string& devicePath);

// The bytes of the value in the format; empty when the value cannot be
// written (a None value at the top, or a string holding a NUL character in
// XML, which cannot carry one), and (logged) when parse would refuse what
// either format makes of it, so that no file written locks its readers out.
std::string serialize(const PlistValue& value, Format format);

// The size of what serialize writes for the value, counted without writing
// it and without the budget; in XML a real counts as its longest text.
// nullopt when the value cannot be written in the format.
std::optional<uint64_t> writtenSize(const PlistValue& value, Format format);

// Writes the file atomically, creating missing parent folders; false, the
// file left as it was, when serialize gives nothing.
[[nodiscard]] bool writeFile(const std::string& devicePath, const PlistValue& value,
                             Format format);

}  // namespace PropertyList
