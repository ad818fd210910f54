#pragma once
// The device the program runs on: model, system name and version, and how
// it is held.
//
// The values are settable so that programs and tests can stand for any of the
// system versions the plug-in supports. Turning the device (setOrientation)
// posts UIDeviceOrientationDidChangeNotification, the device as its sender,
// on the default notification centre, when the orientation changed.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

enum UIUserInterfaceIdiom {
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

enum UIDeviceOrientation {
    UIDeviceOrientationUnknown = 0,
    UIDeviceOrientationPortrait = 1,
    UIDeviceOrientationPortraitUpsideDown = 2,
    UIDeviceOrientationLandscapeLeft = 3,
    UIDeviceOrientationLandscapeRight = 4,
    UIDeviceOrientationFaceUp = 5,
    UIDeviceOrientationFaceDown = 6,
};

extern const char* const UIDeviceOrientationDidChangeNotification;

class UIDevice : public Object {
    OBJECT_CLASS(UIDevice, Object)
public:
    static constexpr const char* kDefaultSystemVersion = "6.1";
    static constexpr const char* kDefaultModel = "iPhone";

    static UIDevice* currentDevice();

    const std::string& systemName() const { return sysName; }
    const std::string& systemVersion() const { return sysVersion; }
    void setSystemVersion(std::string version) { sysVersion = std::move(version); }
    const std::string& model() const { return modelName; }
    void setModel(std::string model) { modelName = std::move(model); }
    const std::string& name() const { return deviceName; }
    void setName(std::string name) { deviceName = std::move(name); }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom value) { idiom = value; }

    // How the device is held; portrait unless set.
    UIDeviceOrientation orientation() const { return deviceOrientation; }
    // Main thread only: observers hear of the change before it returns.
    void setOrientation(UIDeviceOrientation value);

    // Back to an iPhone on the default system version, held upright.
    void resetToDefaults();

    // The system version read as one floating-point number, the way the
    // system's version tests read it: "4.3.3" gives 4.3, text without a
    // leading number gives 0.
    double systemVersionValue() const { return versionValue(sysVersion); }
    static double versionValue(const std::string& text);

    // Compares dotted versions part by part as numbers: "4.10" is above "4.9"
    // and "5" equals "5.0". Answers -1, 0 or 1.
    static int compareVersions(const std::string& a, const std::string& b);
    bool isSystemVersionAtLeast(const std::string& version) const {
        return compareVersions(sysVersion, version) >= 0;
    }

private:
    std::string sysName = "iPhone OS";
    std::string sysVersion = kDefaultSystemVersion;
    std::string modelName = kDefaultModel;
    std::string deviceName = "iPhone";
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
    UIDeviceOrientation deviceOrientation = UIDeviceOrientationPortrait;
};
