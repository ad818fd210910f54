#pragma once
// A search view whose preferences, pads folder and bundles come from the test
// instead of the process's own, over a fresh device root and a manual clock.

#include <gtest/gtest.h>

#include <string>

#include "PersonInfo.h"
#include "UIVelqoDialerViewBase.h"
#include "foundation/PropertyList.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"

class TestSearchView : public UIVelqoDialerViewBase {
public:
    PlistDictionary settings;
    std::string padsPath = "/var/mobile/Library/VelqoDialer/pads/";
    std::string libraryPath = "/var/mobile/Library/VelqoDialer";
    Ref<NSBundle> mainBundle;
    Ref<NSBundle> dialerBundle;
    std::vector<std::pair<std::string, std::string>> saved;

    PlistDictionary getMainSettingsDictionary() override { return settings; }
    void saveSettingsValue(const std::string& value, const std::string& key) override {
        saved.emplace_back(key, value);
        settings[key] = PlistValue(value);
    }
    std::string getPadsPath() override { return padsPath; }
    std::string getLibrarySettingsPath() override { return libraryPath; }
    Ref<NSBundle> getMainBundle() override { return mainBundle; }
    Ref<NSBundle> getDialerBundle() override { return dialerBundle; }
};

class SearchViewTest : public MainLoopTest {
protected:
    TempRoot root;
    Ref<TestSearchView> view = make<TestSearchView>();

    void TearDown() override {
        view = nullptr;
        MainLoopTest::TearDown();
    }

    // Writes a keypad table into the pads folder.
    void writePad(const std::string& file, const PlistDictionary& pad) {
        ASSERT_TRUE(PropertyList::writeFile(view->padsPath + file, PlistValue(pad), PropertyList::Format::Xml));
    }

    static PlistDictionary pad(const std::string& names, std::vector<std::string> keys) {
        PlistDictionary d{{"Pad", PlistValue(names)}};
        for (size_t k = 0; k < keys.size() && k < 10; ++k)
            d[std::to_string(k)] = PlistValue(keys[k]);
        return d;
    }

    // The name list of a stack slot, "" for a table without one.
    std::string slotName(size_t slot) {
        if (slot >= view->padLetters.size())
            return "<none>";
        return padValue(slot, "Pad").value_or("");
    }

    // A key's text in a stack slot; none when absent or not text.
    std::optional<std::string> padValue(size_t slot, const std::string& key) {
        auto it = view->padLetters.at(slot).find(key);
        if (it == view->padLetters.at(slot).end() || !it->second.string())
            return std::nullopt;
        return *it->second.string();
    }

    static std::string utf8(const icu::UnicodeString& s) {
        std::string out;
        s.toUTF8String(out);
        return out;
    }
};
