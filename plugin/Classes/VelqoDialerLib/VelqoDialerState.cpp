/*
 * Defines the plug-in's shared variables and the functions that let go of the owned ones.
 * Variables that hold references to objects live in LibraryGlobal storage and are reached through
 * C++ references bound to its value; flags and IMP pointers are plain variables. The release
 * functions also undo the links between the search view, its delegate and the auto-complete.
 */
#include "VelqoDialerState.h"

namespace {

// Storage made as the library is mapped and never destroyed.
template <class T>
union LibraryGlobal {
    constexpr LibraryGlobal() : value() {}
    // A union does not destroy its members by itself, so this empty destructor leaves value
    // untouched at exit. The constexpr constructor is what allows constinit below, which makes the
    // compiler reject any start-up code.
    ~LibraryGlobal() {}
    T value;
};

constinit LibraryGlobal<Ref<UIVelqoDialerViewBase>> velqoDialerStorage;
constinit LibraryGlobal<Ref<UIVelqoDialerCheckDelegate>> delegateStorage;
constinit LibraryGlobal<Ref<AutoCompleteManager>> autoCompleteStorage;
constinit LibraryGlobal<Ref<UIImage>> keypadImageStorage;
constinit LibraryGlobal<Ref<UIImage>> pressedKeypadImageStorage;
constinit LibraryGlobal<WeakRef<Object>> dataSourceStorage;
constinit LibraryGlobal<Ref<AvatarManager>> avatarManagerStorage;

}  // namespace

constinit Ref<UIVelqoDialerViewBase>& _velqoDialer = velqoDialerStorage.value;
constinit Ref<UIVelqoDialerCheckDelegate>& velqoDialerDelegate = delegateStorage.value;
constinit Ref<AutoCompleteManager>& autoComplete = autoCompleteStorage.value;
constinit bool assignedCallBtn = false;
constinit Ref<UIImage>& keypadImage = keypadImageStorage.value;
constinit Ref<UIImage>& pressedKeypadImage = pressedKeypadImageStorage.value;
constinit bool lastKeyWasActivationKey = false;
constinit bool lastKeyWasZero = false;
constinit bool lastVelqoDialerState = false;
constinit WeakRef<Object>& dataSource = dataSourceStorage.value;
constinit IMP* _ABMemberCell$_drawContentInRect$selected$ = nullptr;
constinit IMP* _ABMembersDataSource$setAddressBook$ = nullptr;
constinit Ref<AvatarManager>& avatarManager = avatarManagerStorage.value;
constinit bool firstRun = true;

void releaseVelqoDialer() {
    // Taken out of the global first, so code that runs while the view goes away no longer finds it
    // there.
    Ref<UIVelqoDialerViewBase> view = std::move(_velqoDialer);
    if (view)
        view->delegate = nullptr;
}

void releaseVelqoDialerDelegate() {
    if (_velqoDialer)
        _velqoDialer->delegate = nullptr;
    velqoDialerDelegate = nullptr;
}

void releaseAutoComplete() {
    Ref<AutoCompleteManager> manager = std::move(autoComplete);
    // Cleared only when the delegate still points at this manager; a different one set meanwhile
    // is left alone.
    if (velqoDialerDelegate && velqoDialerDelegate->autoCompleteManager() == manager.get())
        velqoDialerDelegate->setAutoCompleteManager(nullptr);
}

void dismissAvatarGrid() {
    // The local reference keeps the presenter alive through the call, even if dismissing it resets
    // the global.
    if (Ref<AvatarManager> presenter = avatarManager)
        presenter->dismissViewController();
}
