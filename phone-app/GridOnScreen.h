#pragma once
// The photo grid the plug-in shows, as a person sees it: in the Favorites
// tab (portrait) or presented full screen over the app (landscape), read
// from the controllers and the view tree; the host has none of the
// plug-in's code. The grid is found by its controller's class name, its
// tiles by theirs; a tile is read through the runtime messages the
// plug-in's classes answer (thePerson, isEditable of a tile; recordId,
// avatarImageId and displayName of its record). The lock state is the one
// the grid keeps in the app's user defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class JsonWriter;
class PhoneApplication;
class UIBarButtonItem;
class UIButton;
class UIView;
class UIViewController;

struct GridOnScreen {
    static constexpr const char* kGridClass = "FacesViewController";
    static constexpr const char* kTileClass = "FaceView";
    static constexpr const char* kLockedKey = "IS_LANDSCAPE_MODE_LOCKED";

    struct Slot {
        std::string name;
        std::int64_t avatarId = 0;
        bool empty = true;
        bool editable = false;
    };

    bool shown = false;
    bool presented = false;   // the landscape grid over the app, else the Favorites tab's
    std::string layout;       // "portrait" (three tiles a row) or "landscape" (four)
    bool locked = false;
    bool editing = false;     // a tile is in editing (wiggles, shows its badge)
    std::vector<Slot> slots;  // slot order

    // The grid on screen: the presented one before the Favorites tab's;
    // nullopt when none shows.
    static std::optional<GridOnScreen> find(PhoneApplication& app);
    // The grid's controller on screen; null when none shows.
    static UIViewController* controller(PhoneApplication& app);
    // The tiles in slot order (row by row, left to right).
    static std::vector<Ref<UIView>> tiles(UIViewController* grid);
    // The middle of tile N in window coordinates; nullopt without it.
    static std::optional<CGPoint> tilePoint(PhoneApplication& app, long index);
    // The grid's lock button; null when none shows.
    static Ref<UIButton> lockButton(PhoneApplication& app);
    // The Favorites tab grid's clear button (its right bar button).
    static UIBarButtonItem* clearButton(PhoneApplication& app);

    // "grid: portrait | unlocked | 0 Dana Scully (1000000) | 1 - ..."
    std::string line() const;
    // {shown, presented, layout, locked, editing, slots [{name, avatarId,
    // empty, editable}]}; a grid not shown as {shown: false, ...} with no slots.
    void writeJSON(JsonWriter& json) const;
};
