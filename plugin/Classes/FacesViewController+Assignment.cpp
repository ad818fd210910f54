// Filling a slot: the people picker's answers, the avatar picker, closing both.
#include "AddressBookUtils.h"
#include "AvatarPickerNavigationConroller.h"
#include "DataService.h"
#include "FacesViewController.h"
#include "VelqoTheme.h"
#include "addressbook/ABPerson.h"
#include "uikit/UIAlertView.h"

void FacesViewController::assignPersonToFaceView(const ABRecordRef& person, int32_t phoneIdentifier,
                                                 FaceView* faceView) {
    if (!faceView || !faceView->thePerson())
        return;
    Person* record = faceView->thePerson();
    record->initFromAddressBook(AddressBookUtils::getPersonRecordIdByPersonRecordRef(person));
    record->setPhoneIdentifier(phoneIdentifier);
    (void)record->persistToDb();
    faceView->setIsEditable(false);
}

void FacesViewController::dismissModalViewControllerAnimated(bool animated) {
    Ref<FacesViewController> self(this);
    // The avatar picker may have closed itself with its own Cancel.
    if (Ref<AvatarPickerNavigationConroller> shown = avatarPicker.lock())
        shown->dismissModalViewControllerAnimated(false);
    avatarPicker = nullptr;
    // On the device an animated closing is still under way when the base
    // dismissal comes, which then leaves the grid where it is; without
    // animation the base takes the grid itself away from its presenter.
    bool closing = false;
    if (modalViewController()) {
        UIViewController::dismissModalViewControllerAnimated(animated);
        closing = animated;
    }
    if (!closing)
        UIViewController::dismissModalViewControllerAnimated(animated);
    if (defaultTheme()->isiOS6())
        viewWillAppear(true);
}

void FacesViewController::peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* peoplePicker) {
    Ref<FacesViewController> self(this);
    // The slot is emptied before the picker goes: the dismissal brings the
    // grid back and rebuilds the tiles from the store, which must then hold
    // the emptied slot (the tab's store was opened anew while the picker
    // showed, and its records are not the ones the old tile edits).
    if (Ref<FaceView> tile = current)
        tile->doRemoveAssignedPerson();
    if (peoplePicker)
        Ref<ABPeoplePickerNavigationController>(peoplePicker)->dismissModalViewControllerAnimated(true);
    editMode = false;
    current = nullptr;
    if (defaultTheme()->isiOS6())
        viewWillAppear(true);
}

bool FacesViewController::peoplePickerNavigationController(ABPeoplePickerNavigationController*,
                                                           const ABRecordRef& person) {
    const long phones = AddressBookUtils::getCountOfPhoneTypesForRecordRef(person);
    if (phones == 0) {
        Ref<UIAlertView> alert = make<UIAlertView>();
        if (alert->initWithTitle(kNoPhoneTitle, kNoPhoneMessage, nullptr, kNoPhoneButton, {}))
            alert->show();
        editMode = false;
        return false;
    }
    if (phones == 1) {
        assignPersonToFaceView(person, current.get());
        openAvatarPicker(person);
        return false;
    }
    return true;
}

bool FacesViewController::peoplePickerNavigationController(ABPeoplePickerNavigationController*,
                                                           const ABRecordRef& person, ABPropertyID property,
                                                           ABMultiValueIdentifier identifier) {
    if (property != kABPersonPhoneProperty)
        return false;
    assignPersonToFaceView(person, identifier, current.get());
    openAvatarPicker(person);
    return false;
}

void FacesViewController::assignPersonToFaceView(const ABRecordRef& person, FaceView* faceView) {
    const ABMultiValueIdentifier identifier = AddressBookUtils::getPersonSinglePhoneIdentifier(person);
    if (identifier != -1)
        assignPersonToFaceView(person, identifier, faceView);
}

void FacesViewController::openAvatarPicker(const ABRecordRef& person) {
    Ref<AvatarPickerNavigationConroller> shown = makeViewController<AvatarPickerNavigationConroller>();
    if (!shown)
        return;
    shown->setAvatarPickerDelegate(WeakProtocol<AvatarPickerNavigationControllerDelegate>(this));
    shown->setIsPortrait(portrait);
    if (AddressBookUtils::personHasABImage(person))
        shown->setAddressBookImage(AddressBookUtils::getPersonImage(person));
    // Presented over the people picker, which holds it.
    presentModalViewController(shown, true);
    avatarPicker = shown.get();
}

void FacesViewController::avatarPickerNavigationControllerDidCancel(AvatarPickerNavigationConroller*) {
    editMode = false;
    avatarPicker = nullptr;
}

void FacesViewController::avatarPickerNavigationController(AvatarPickerNavigationConroller*, int32_t avatarId) {
    Ref<FacesViewController> self(this);
    if (Ref<FaceView> tile = current; tile && tile->thePerson()) {
        Person* record = tile->thePerson();
        record->setAvatarImageId(avatarId);
        (void)record->persistToDb();
        if (avatarId == Person::kAddressBookImageId)
            record->setFaceImage(
                AddressBookUtils::getPersonImage(AddressBookUtils::getRecordRefByRecordId(record->recordId())));
        else
            record->setFaceImage(DataService::getInstance()->getAvatarImageById(avatarId));
    }
    dismissModalViewControllerAnimated(true);
    editMode = false;
    avatarPicker = nullptr;
}

bool FacesViewController::shouldPerformDefaultActionForPerson(ABPersonViewController*, const ABRecordRef&,
                                                              ABPropertyID, ABMultiValueIdentifier) {
    editMode = false;
    return false;
}
