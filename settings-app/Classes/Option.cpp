/*
 * Builds preference options, singly or from a table, and moves the value between the user defaults
 * and memory as text. load replaces the value in memory, so an unsaved change is lost when it runs
 * again.
 */
#include "Option.h"

#include "Shared.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/PreferenceValue.h"

Option* Option::initWithValues(const std::string& title, const std::string& key, const std::string& defaultValue) {
    optionTitle = title;
    optionKey = key;
    optionValue.clear();
    optionDefault = defaultValue;
    // Reads optionKey and optionDefault, so both must be set first.
    load();
    return this;
}

Ref<Option> Option::make(const std::string& title, const std::string& key, const std::string& defaultValue) {
    Ref<Option> option = ::make<Option>();
    option->initWithValues(title, key, defaultValue);
    return option;
}

std::vector<Ref<Option>> Option::makeAll(std::span<const OptionEntry> entries) {
    std::vector<Ref<Option>> options;
    for (const OptionEntry& entry : entries)
        options.push_back(make(Shared::localizeString(entry.title), entry.key, entry.defaultValue));
    return options;
}

void Option::load() {
    optionValue = Shared::readText(optionKey).value_or(optionDefault);
}

void Option::save() {
    NSUserDefaults::standardUserDefaults().setObject(PlistValue(optionValue), optionKey);
}

bool Option::boolValue() const {
    // Text that readBool cannot read counts as off, whatever the default says.
    return PreferenceValue::readBool(PlistValue(optionValue)).value_or(false);
}
