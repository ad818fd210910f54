#pragma once
// One preference shown as a switch row: its label, user-defaults key,
// current value and default, in the stored form ("YES"/"NO" for a switch, a
// decimal string for a number).
//
// A new option holds the stored value or, when the key is absent or holds a
// value of a type no reader takes (a dictionary, a list, data), the default.
// Nothing reaches the store until save, and the preferences file only at the
// store's next synchronize.

#include <span>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

// A switch row's label (looked up when the option is made), key and default.
struct OptionEntry {
    const char* title;
    const char* key;
    const char* defaultValue;
};

class Option : public Object {
    OBJECT_CLASS(Option, Object)
public:
    // Stores the title, key and default, then loads.
    Option* initWithValues(const std::string& title, const std::string& key, const std::string& defaultValue);
    static Ref<Option> make(const std::string& title, const std::string& key, const std::string& defaultValue);
    // One option per entry, in order, each title looked up.
    static std::vector<Ref<Option>> makeAll(std::span<const OptionEntry> entries);

    // value = the stored value in text form, or the default.
    void load();
    // Puts the value into the user defaults, without synchronizing.
    void save();

    const std::string& title() const { return optionTitle; }
    void setTitle(std::string value) { optionTitle = std::move(value); }
    const std::string& key() const { return optionKey; }
    void setKey(std::string value) { optionKey = std::move(value); }
    const std::string& value() const { return optionValue; }
    void setValue(std::string value) { optionValue = std::move(value); }
    const std::string& defaultValue() const { return optionDefault; }
    void setDefaultValue(std::string value) { optionDefault = std::move(value); }

    // The value read as a switch, by the plug-in's reading rules.
    bool boolValue() const;

private:
    std::string optionTitle;
    std::string optionKey;
    std::string optionValue;
    std::string optionDefault;
};
