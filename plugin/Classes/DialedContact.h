#pragma once
// One entry of the dial history: a favourite's contact and phone, or a bare
// number, with the time of the dial.

#include <cstdint>
#include <optional>
#include <string>

#include "addressbook/ABRecord.h"
#include "foundation/NSDate.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class DialedContact : public Object {
    OBJECT_CLASS(DialedContact, Object)
public:
    static Ref<DialedContact> DialedContactFromValues(ABRecordID recordId, int32_t phoneIdentifier,
                                                      std::optional<NSDate> eventTime, std::string description);
    // A bare number dialled now: record id and phone identifier -1, the
    // number as the description.
    static Ref<DialedContact> DialedContactByTelNumber(const std::string& number);

    std::string description() const;

    ABRecordID recordId() const { return record; }
    void setRecordId(ABRecordID value) { record = value; }
    int32_t phoneIdentifier() const { return phone; }
    void setPhoneIdentifier(int32_t value) { phone = value; }
    // None when the stored time could not be read.
    const std::optional<NSDate>& eventTime() const { return time; }
    void setEventTime(std::optional<NSDate> value) { time = value; }
    const std::string& desc() const { return descText; }
    void setDesc(std::string value) { descText = std::move(value); }
    const std::optional<std::string>& eventTimeHumanReadable() const { return humanTime; }
    void setEventTimeHumanReadable(std::optional<std::string> value) { humanTime = std::move(value); }
    const std::optional<std::string>& displayName() const { return name; }
    void setDisplayName(std::optional<std::string> value) { name = std::move(value); }

private:
    ABRecordID record = -1;
    int32_t phone = -1;
    std::optional<NSDate> time;
    std::string descText;
    std::optional<std::string> humanTime;
    std::optional<std::string> name;
};
