/*
 * Builds and updates the table rows of the settings screens and passes the restart flags to the
 * app delegate. In switchCell, dequeueCell supplies the cell, addSwitch equips a new one, and
 * switchOf finds the switch of a reused one by its tag. From a changed switch, rowOfControl leads
 * back to the row. The restart flag also steers synchronizePreferences, so setNeedRestart has to
 * come first if an unreadable file is to be replaced.
 */
#include "SettingsTable.h"

#include "VelqoDialerHookAppDelegate.h"
#include "foundation/NSBundle.h"
#include "foundation/NSLog.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/RunLoop.h"
#include "uikit/UIApplication.h"

namespace SettingsTable {

Ref<UITableViewCell> dequeueCell(UITableView* table, const std::string& identifier, bool& made) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(identifier);
    made = !cell;
    if (made) {
        cell = make<UITableViewCell>();
        cell->initWithFrame(CGRectMake(0, 0, table->bounds().size.width, table->rowHeight()), identifier);
    }
    return cell;
}

UISwitch* addSwitch(UITableViewCell* cell, Object* target, std::function<void(UISwitch&)> action) {
    Ref<UISwitch> control = makeView<UISwitch>(CGRectMake(cell->bounds().size.width - 115, 10, 100, 28));
    // The tag is how switchOf finds the switch in a reused cell, so no other view in the cell may
    // carry it.
    control->setTag(kSwitchTag);
    control->addTarget(target, [action](UIControl& sender) { action(static_cast<UISwitch&>(sender)); },
                       UIControlEventValueChanged);
    cell->addSubview(control);
    return control.get();
}

Ref<UITableViewCell> switchCell(UITableView* table, const std::string& identifier, Object* target,
                                std::function<void(UISwitch&)> action, const Option& option) {
    bool made = false;
    Ref<UITableViewCell> cell = dequeueCell(table, identifier, made);
    // Only a new cell takes the action; a reused one keeps the action it was made with. The action
    // should therefore look up its row when it runs and not capture a row number. Keep the
    // identifier to cells made here, as others have no tagged switch.
    UISwitch* control = made ? addSwitch(cell.get(), target, std::move(action)) : switchOf(cell.get());
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    control->setOn(option.boolValue(), false);
    cell->textLabel()->setText(option.title());
    return cell;
}

void deselect(UITableViewController* controller) {
    if (UITableView* table = controller->tableView())
        table->deselectRowAtIndexPath(table->indexPathForSelectedRow().get(), true);
}

UISwitch* switchOf(UITableViewCell* cell) {
    return dynamic_cast<UISwitch*>(cell->viewWithTag(kSwitchTag).get());
}

long rowOfControl(UITableView* table, UIControl& control) {
    // Works because addSwitch adds the switch to the cell itself; with a view in between, the cast
    // fails and the result is -1.
    auto* cell = dynamic_cast<UITableViewCell*>(control.superview().get());
    if (!table || !cell)
        return -1;
    Ref<NSIndexPath> path = table->indexPathForCell(cell);
    return path ? path->row() : -1;
}

void deselectLater(UITableViewController* controller, double delay) {
    // The captured reference keeps the controller alive until the delay is over, even if its
    // screen has closed by then.
    Ref<UITableViewController> keep(controller);
    RunLoop::main().performAfterDelay(delay, keep, [keep] { deselect(keep.get()); });
}

void reloadLater(UITableViewController* controller, double delay) {
    Ref<UITableViewController> keep(controller);
    RunLoop::main().performAfterDelay(delay, keep, [keep] {
        if (UITableView* table = keep->tableView())
            table->reloadData();
    });
}

Ref<UIImage> bundleImage(const std::string& fileName) {
    NSBundle* bundle = NSBundle::mainBundle();
    const size_t dot = fileName.rfind('.');
    // Splits at the last dot: "main.png" asks for resource "main" of type "png". Without a dot the
    // whole name is passed with an empty type.
    const std::string path = bundle ? bundle->pathForResource(fileName.substr(0, dot),
                                                              dot == std::string::npos ? "" : fileName.substr(dot + 1))
                                    : std::string();
    Ref<UIImage> image = path.empty() ? nullptr : UIImage::imageWithContentsOfFile(path);
    if (!image)
        NSLog("Bundle image %s is missing or unreadable", fileName.c_str());
    return image;
}

void setNeedRestart() {
    if (VelqoDialerHookAppDelegate* app = VelqoDialerHookAppDelegate::current())
        app->setNeedRestart(true);
}

void setNeedRespring() {
    if (VelqoDialerHookAppDelegate* app = VelqoDialerHookAppDelegate::current())
        app->setNeedRespring(true);
}

bool isNeedRestart() {
    VelqoDialerHookAppDelegate* app = VelqoDialerHookAppDelegate::current();
    return app && app->isNeedRestart();
}

bool synchronizePreferences() {
    using UnreadableFile = NSUserDefaults::UnreadableFile;
    return NSUserDefaults::standardUserDefaults().synchronize(isNeedRestart() ? UnreadableFile::kSetAside
                                                                             : UnreadableFile::kKeep);
}

}  // namespace SettingsTable
