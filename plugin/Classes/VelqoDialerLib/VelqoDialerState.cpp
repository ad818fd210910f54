#include "VelqoDialerState.h"

Ref<UIVelqoDialerViewBase>& _velqoDialer = *new Ref<UIVelqoDialerViewBase>;
Ref<UIVelqoDialerCheckDelegate>& velqoDialerDelegate = *new Ref<UIVelqoDialerCheckDelegate>;
Ref<UIImage>& keypadImage = *new Ref<UIImage>;
Ref<UIImage>& pressedKeypadImage = *new Ref<UIImage>;
bool lastKeyWasActivationKey = false;
bool lastKeyWasZero = false;
bool lastVelqoDialerState = false;
WeakRef<Object>& dataSource = *new WeakRef<Object>;
IMP& _ABMemberCell$_drawContentInRect$selected$ = *new IMP;
IMP& _ABMembersDataSource$setAddressBook$ = *new IMP;
bool FacedeckInFavorites = false;  // C linkage from the header

void releaseVelqoDialer() {
    Ref<UIVelqoDialerViewBase> view = std::move(_velqoDialer);
    if (view)
        view->delegate = nullptr;
}

void releaseVelqoDialerDelegate() {
    if (_velqoDialer)
        _velqoDialer->delegate = nullptr;
    velqoDialerDelegate = nullptr;
}
