/*
 * Puts the tile grid into the Phone app's tab bar: registerMethods makes the tab hooks callable
 * through the runtime, and the rest runs two flows that replace the contents of the shared
 * DataService store, clearing and importing. Both finish with reloadData and then viewWillAppear,
 * which makes the base class lay its tiles out again. The import offer is started from
 * viewDidAppear through a delayed run-loop request, which dealloc cancels. viewDidDisappear drops
 * the view and ends the store, so code that runs later must fetch both anew and not keep pointers
 * to them.
 */
#include "FacedeckViewController.h"

#include <algorithm>

#include "AddressBookUtils.h"
#include "AvatarsFolder.h"
#include "DataService.h"
#include "JBVelqoDialerWrapper.h"
#include "ModalAlert.h"
#include "Person.h"
#include "PluginLog.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIWindow.h"

void FacedeckViewController::registerMethods(Class& cls) {
    bool ok = cls.addMethod("shouldSnapshot", IMP::of([](FacedeckViewController* self) { return self->shouldSnapshot(); }));
    // The call stands before "&& ok" so that it runs even after an earlier failure; with the
    // operands swapped, one failed registration would skip those after it.
    ok = cls.addMethod("prepareForSnapshot", IMP::of([](FacedeckViewController* self) { self->prepareForSnapshot(); })) &&
         ok;
    ok = cls.addMethod("contentView", IMP::of([](FacedeckViewController* self) { return self->contentView(); })) && ok;
    ok = cls.addMethod("viewWillBeDisplayed",
                       IMP::of([](FacedeckViewController* self) { self->viewWillBeDisplayed(); })) && ok;
    ok = cls.addMethod("viewWillBeDisplayedAfterPhoneCall:", IMP::of([](FacedeckViewController* self, Object* any) {
                           self->viewWillBeDisplayedAfterPhoneCall(any);
                       })) && ok;
    ok = cls.addClassMethod("requiresNavigationControllerContainer",
                            IMP::of([](Object*) { return requiresNavigationControllerContainer(); })) && ok;
    ok = cls.addClassMethod("viewType", IMP::of([](Object*) { return viewType(); })) && ok;
    (void)ok;
}

UIViewController* FacedeckViewController::init() {
    if (!FacesViewController::init())
        return nullptr;
    bundle = NSBundle::bundleWithPath(kSettingsBundlePath);
    setTitle(localizedString("Facedeck Favorites"));
    // The button's action holds the controller weakly, because the controller owns the navigation
    // item and through it the button; a strong capture would close a cycle and dealloc would not
    // come.
    WeakRef<FacedeckViewController> weakSelf(this);
    navigationItem()->setRightBarButtonItem(make<UIBarButtonItem>(
        AvatarsFolder::localizedString("STR_BTN_CLEAR_LOG_LABEL"), UIBarButtonItemStylePlain, this,
        [weakSelf](UIBarButtonItem&) {
            if (Ref<FacedeckViewController> self = weakSelf.lock())
                self->doClear();
        }));
    return this;
}

void FacedeckViewController::dealloc() {
    RunLoop::main().cancelPerformRequests(this);
    // The sheet can outlive the controller while it is on screen, so it must lose its delegate
    // before the reference goes.
    if (sheet)
        sheet->setDelegate(nullptr);
    sheet = nullptr;
    bundle = nullptr;
    FacesViewController::dealloc();
}

std::string FacedeckViewController::localizedString(const std::string& key) const {
    // Without the settings app's texts the English keys stand, so the
    // question always has its two answers.
    return bundle ? bundle->localizedStringForKey(key, "") : key;
}

void FacedeckViewController::doClear() {
    // A second tap while the sheet is up does nothing; a sheet that is held but no longer visible
    // is replaced.
    if (sheet && sheet->isVisible())
        return;
    sheet = make<UIActionSheet>();
    if (!sheet->initWithTitle("", WeakProtocol<UIActionSheetDelegate>(this),
                              AvatarsFolder::localizedString("STR_BUTTON_CANCEL"),
                              AvatarsFolder::localizedString("STR_CLEAR_FAVORITES"), {})) {
        // Leaves no half-made sheet behind, so the next tap starts afresh.
        sheet = nullptr;
        return;
    }
    UIView* shown = view();
    UIWindow* window = shown ? UIWindow::windowOfView(shown) : nullptr;
    // Shown in the window when there is one, so that the sheet is not confined to the grid's own
    // view.
    sheet->showInView(window ? static_cast<UIView*>(window) : shown);
}

void FacedeckViewController::clickedButtonAtIndex(UIActionSheet* actionSheet, long buttonIndex) {
    Ref<FacedeckViewController> self(this);
    // Cancel and a null sheet fall through to the end, where only the reference is dropped.
    if (actionSheet && buttonIndex == actionSheet->destructiveButtonIndex()) {
        DataService* store = DataService::getInstance();
        // The order matters: the store is emptied and reloaded before the grid reads it again.
        store->removeAllPersons();
        store->reloadData();
        viewWillAppear(true);
    }
    sheet = nullptr;
}

bool FacedeckViewController::importPhoneFavorites() {
    std::optional<PlistValue> file = PropertyList::readFile(kPhoneFavoritesPath);
    const PlistArray* favorites = file ? file->array() : nullptr;
    if (!favorites) {
        VelqoDialerLib::NSLog("No Phone favorites to import");
        return false;
    }
    // Nothing can be restored from here on, which is why the list is checked first.
    DataService::getInstance()->removeAllPersons();
    // With 12 slots, 15 favourites fill slots 0 to 11 and the rest are ignored; 3 favourites fill
    // slots 0 to 2.
    const std::size_t count = std::min<std::size_t>(favorites->size(), Person::kSlotCount);
    for (std::size_t i = 0; i < count; ++i) {
        const PlistValue& favorite = (*favorites)[i];
        const auto recordId = static_cast<ABRecordID>(favorite["ABUid"].integerValue());
        const auto identifier = static_cast<int32_t>(favorite["ABIdentifier"].integerValue());
        VelqoDialerLib::NSLog("Adding Person %d/%d", recordId, identifier);
        ABRecordRef contact = AddressBookUtils::getRecordRefByRecordId(recordId);
        if (!contact)
            continue;  // the slot stays empty; the others keep their places
        Ref<UIImage> photo = AddressBookUtils::getPersonImage(contact);
        // Noted before the move below, after which photo can no longer tell.
        const bool hasPhoto = static_cast<bool>(photo);
        Ref<Person> person = Person::createNewPerson();
        person->initWithValues("", std::move(photo));
        person->initFromAddressBook(recordId);
        person->setPhoneIdentifier(identifier);
        person->setAvatarImageId(hasPhoto ? Person::kAddressBookImageId : Person::kImportedAvatarId);
        // The slot number is the position in the file, not a running count: if favourite 3 is
        // skipped, favourite 4 still goes to slot 4. It must be set before the record is saved.
        person->setInternalId(static_cast<int32_t>(i));
        (void)person->persistToDb();
    }
    return true;
}

void FacedeckViewController::showFirstAppearanceDialog() {
    Ref<FacedeckViewController> self(this);
    const std::string path = JBVelqoDialerWrapper::kPreferencesPath;
    // Unreadable counts as empty: the offer is made, and the writer sets
    // such a file aside for a new one.
    std::optional<PlistDictionary> settings = PropertyList::readDictionaryForUpdate(path);
    // The key's presence decides, not its value, so the "NO" written below is enough to end the
    // offer.
    if (settings && settings->count(kAppearedKey))
        return;
    // A failed write is only logged; the question still follows, and may then come again another
    // time.
    if (!JBVelqoDialerWrapper::writeSettingsValue("NO", kAppearedKey))
        VelqoDialerLib::NSLog("FacedeckAppeared not written");
    const bool yes = ModalAlert::ask(localizedString("Would you like to import your Favorites to Facedeck ?"),
                                     localizedString("Yes"), localizedString("No"));
    // The import runs only after a yes, and the grid is refreshed only after an import that found
    // a list.
    if (!yes || !importPhoneFavorites())
        return;
    DataService::getInstance()->reloadData();
    viewWillAppear(true);
}

void FacedeckViewController::viewDidAppear(bool animated) {
    FacesViewController::viewDidAppear(animated);
    if (appearedOnce)
        return;
    // Set before the delay starts, so a quick second appearance cannot queue a second offer.
    appearedOnce = true;
    WeakRef<FacedeckViewController> weakSelf(this);
    RunLoop::main().performAfterDelay(kFirstAppearanceDelay, Ref<Object>(this), [weakSelf] {
        if (Ref<FacedeckViewController> self = weakSelf.lock())
            self->showFirstAppearanceDialog();
    });
}

void FacedeckViewController::viewDidDisappear(bool animated) {
    Ref<FacedeckViewController> self(this);
    FacesViewController::viewDidDisappear(animated);
    // Built again at the next appearance, with the store.
    if (UIView* shown = viewIfLoaded())
        shown->removeFromSuperview();
    // With the view gone, the next call of view() runs loadView again.
    setView(nullptr);
    DataService::endInstance();
}
