/*
 * Reads the state of the tile grid from the running app, recognizing the grid and its tiles by
 * runtime class name and questioning them with messages. The controller look-up comes first, then
 * the tiles are listed in slot order, and find copies what they answer into a snapshot that line
 * and writeJSON print. The point and button look-ups search for the grid afresh on each call, so
 * an index from an earlier snapshot fits only while the tiles stay the same.
 */
#include "GridOnScreen.h"

#include <algorithm>

#include "PhoneApplication.h"
#include "foundation/NSUserDefaults.h"
#include "frontend/JsonWriter.h"
#include "frontend/OnScreen.h"
#include "runtime/Messaging.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

namespace {

// Whether the object's class or one above it has the name.
bool isKindNamed(const Object* object, const char* className) {
    // A null object has no class to start from, so the answer is false.
    for (const Class* cls = object ? &object->getClass() : nullptr; cls; cls = cls->superclass())
        if (cls->name() == className)
            return true;
    return false;
}

// The last grid in the chain of controllers presented over the controller.
UIViewController* presentedGrid(UIViewController* controller) {
    // The walk goes on past a match: with a grid, another controller and a second grid stacked up,
    // the second grid is returned.
    UIViewController* found = nullptr;
    for (UIViewController* up = controller ? controller->modalViewController() : nullptr; up;
         up = up->modalViewController())
        if (isKindNamed(up, GridOnScreen::kGridClass))
            found = up;
    return found;
}

// The grid at the top of the current navigation stack, counted only while its view is in a window.
// Asking with viewIfLoaded keeps this look-up from loading a view as a side effect.
UIViewController* favoritesGrid(PhoneApplication& app) {
    auto* navigation = dynamic_cast<UINavigationController*>(app.currentViewController());
    UIViewController* top = navigation ? navigation->topViewController() : nullptr;
    if (!isKindNamed(top, GridOnScreen::kGridClass))
        return nullptr;
    UIView* shown = top->viewIfLoaded();
    return shown && UIWindow::windowOfView(shown) ? top : nullptr;
}

}  // namespace

// Presented grids are tried first because they cover the one in the navigation stack. The
// presenter may be the tab bar controller, the current controller or the top of its stack, so each
// chain is walked in turn.
UIViewController* GridOnScreen::controller(PhoneApplication& app) {
    if (UIViewController* grid = presentedGrid(app.tabBarController()))
        return grid;
    if (UIViewController* grid = presentedGrid(app.currentViewController()))
        return grid;
    if (auto* navigation = dynamic_cast<UINavigationController*>(app.currentViewController()))
        if (UIViewController* grid = presentedGrid(navigation->topViewController()))
            return grid;
    return favoritesGrid(app);
}

// Takes direct subviews only. The result is empty when there is no grid or its view is not loaded.
std::vector<Ref<UIView>> GridOnScreen::tiles(UIViewController* grid) {
    std::vector<Ref<UIView>> found;
    UIView* shown = grid ? grid->viewIfLoaded() : nullptr;
    if (!shown)
        return found;
    for (const Ref<UIView>& child : shown->subviews())
        if (isKindNamed(child.get(), kTileClass))
            found.push_back(child);
    // By slot: the tiles move about while they fly and dial.
    std::stable_sort(found.begin(), found.end(), [](const Ref<UIView>& a, const Ref<UIView>& b) {
        // The order comes from each person's internalId, not from the subview order, which decides
        // only between equal ids.
        return send<int>(send<Object*>(a.get(), "thePerson"), "internalId") <
               send<int>(send<Object*>(b.get(), "thePerson"), "internalId");
    });
    return found;
}

std::optional<GridOnScreen> GridOnScreen::find(PhoneApplication& app) {
    UIViewController* grid = controller(app);
    if (!grid)
        return std::nullopt;
    GridOnScreen shot;
    shot.shown = true;
    // Comparing pointers tells the cases apart: a grid that is not the visible top of the
    // navigation stack was found through a presentation chain.
    shot.presented = grid != favoritesGrid(app);
    std::vector<Ref<UIView>> found = tiles(grid);
    // Three tiles a row in portrait, four in landscape: the grid's view is
    // wider than high in landscape.
    const CGRect bounds = grid->viewIfLoaded() ? grid->viewIfLoaded()->bounds() : CGRectZero;
    // A square view, or the zero rectangle used when no view is loaded, counts as portrait.
    shot.layout = bounds.size.width > bounds.size.height ? "landscape" : "portrait";
    shot.locked = NSUserDefaults::standardUserDefaults().boolForKey(kLockedKey);
    for (const Ref<UIView>& tile : found) {
        Slot slot;
        Object* person = send<Object*>(tile.get(), "thePerson");
        // A tile is empty when it has no person or when its person's record id is -1.
        slot.empty = !person || send<int>(person, "recordId") == -1;
        slot.avatarId = person ? send<int>(person, "avatarImageId") : 0;
        slot.name = person ? send<std::string>(person, "displayName") : "";
        slot.editable = send<bool>(tile.get(), "isEditable");
        // One editable tile is enough to report the whole grid as editing.
        shot.editing = shot.editing || slot.editable;
        shot.slots.push_back(std::move(slot));
    }
    return shot;
}

std::optional<CGPoint> GridOnScreen::tilePoint(PhoneApplication& app, long index) {
    std::vector<Ref<UIView>> found = tiles(controller(app));
    // The index is a position in the sorted list, not an internalId; with four tiles, 0 to 3 are
    // valid and -1 or 4 gives no point.
    if (index < 0 || index >= static_cast<long>(found.size()))
        return std::nullopt;
    return OnScreen::centerInWindow(found[static_cast<std::size_t>(index)].get());
}

Ref<UIButton> GridOnScreen::lockButton(PhoneApplication& app) {
    UIViewController* grid = controller(app);
    UIView* shown = grid ? grid->viewIfLoaded() : nullptr;
    if (!shown)
        return nullptr;
    // The first direct subview that is a UIButton is taken as the lock button, so the result
    // depends on the subview order.
    for (const Ref<UIView>& child : shown->subviews())
        if (Ref<UIButton> button = dynamicRef<UIButton>(child))
            return button;
    return nullptr;
}

UIBarButtonItem* GridOnScreen::clearButton(PhoneApplication& app) {
    UIViewController* grid = favoritesGrid(app);
    // When a presented grid is the one in use, the Favorites bar button is not offered, and the
    // result is null.
    return grid && grid == controller(app) ? grid->navigationItem()->rightBarButtonItem() : nullptr;
}

std::string GridOnScreen::line() const {
    std::string out = "grid: " + layout + (presented ? " (presented)" : "") + " | " +
                      (locked ? "locked" : "unlocked") + (editing ? " | editing" : "");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        // An unlocked grid being edited may read "grid: portrait | unlocked | editing | 0 Ann (3)
        // x | 1 - (0) x", where "-" is an empty slot and "x" an editable one.
        out += " | " + std::to_string(i) + " " + (slot.empty ? "-" : slot.name) + " (" +
               std::to_string(slot.avatarId) + ")" + (slot.editable ? " x" : "");
    }
    return out;
}

void GridOnScreen::writeJSON(JsonWriter& json) const {
    json.beginObject();
    json.key("shown").value(shown);
    json.key("presented").value(presented);
    json.key("layout").value(layout);
    json.key("locked").value(locked);
    json.key("editing").value(editing);
    json.key("slots").beginArray();
    for (const Slot& slot : slots) {
        json.beginObject();
        // An empty slot gets an empty name here, even if its person answered with a display name.
        json.key("name").value(slot.empty ? "" : slot.name);
        json.key("avatarId").value(slot.avatarId);
        json.key("empty").value(slot.empty);
        json.key("editable").value(slot.editable);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

