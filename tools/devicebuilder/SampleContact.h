#pragma once
// The small in-memory descriptions that the device builder writes into the
// device's databases.

#include <cstdint>
#include <string>
#include <vector>

// One value of a multi-value property with its label as stored: a standard
// label ("_$!<Mobile>!$_"), a custom text, or empty for none.
struct SampleValue {
    std::string value;
    std::string label;
    bool operator==(const SampleValue&) const = default;
};

// An empty text is a property the contact does not have.
struct SampleContact {
    std::string first;
    std::string last;
    std::string organization;
    std::vector<SampleValue> phones;
    std::vector<SampleValue> emails;
    std::string image;  // PNG bytes, empty for no photo
    bool operator==(const SampleContact&) const = default;
};

// One row of the call history.
struct SampleCall {
    std::string address;      // the number as stored
    std::int64_t date = 0;    // seconds since 1970-01-01 00:00 UTC
    int duration = 0;         // seconds; 0 for a call that was not answered
    int flags = 0;            // kIncoming or kOutgoing
    std::int32_t contact = -1;  // record identifier of the other party, -1 for none

    static constexpr int kIncoming = 4;
    static constexpr int kOutgoing = 5;
};
