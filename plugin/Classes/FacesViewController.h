#pragma once
// The photo grid: twelve tiles, one per favourite slot, in the portrait
// layout (three a row, the Favorites tab) or the landscape layout (four a
// row, the full-screen grid; the value after creation).
//
// A short tap on an assigned tile dials it at the end of a 0.5 s zoom; a
// tap on an empty tile, or on any tile in editing, while unlocked opens the
// people picker and then the avatar picker to fill the slot. A press held
// 1.5 s on an assigned tile while unlocked puts every assigned tile into
// editing; a touch that ends exactly 1.5 s after it began is still short. A
// touch that slides off its tile, or is cancelled, does nothing. The lock
// (kept in the grid settings) stops editing and dims empty tiles to 0.2.
//
// Tiles are built from the store's twelve records at an appearance when
// there are none or the store reported a change since; otherwise the same
// tiles are put back in place, which also undoes the fly and dial
// animations. Main thread only.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AvatarPickerNavigationControllerDelegate.h"
#include "FaceView.h"
#include "addressbookui/ABPeoplePickerNavigationController.h"
#include "addressbookui/ABPersonViewController.h"
#include "foundation/NSNotificationCenter.h"
#include "uikit/CAAnimation.h"
#include "uikit/UIButton.h"
#include "uikit/UIViewController.h"

class AvatarPickerNavigationConroller;
class NSTimer;
class TimerData;

// Degrees to radians, in double precision.
float degreesToRadians(float degrees);

class FacesViewController : public UIViewController,
                            public ABPeoplePickerNavigationControllerDelegate,
                            public AvatarPickerNavigationControllerDelegate,
                            public ABPersonViewControllerDelegate,
                            public FaceViewDelegate,
                            public CAAnimationDelegate {
    OBJECT_CLASS(FacesViewController, UIViewController)
public:
    static constexpr long kTileCount = 12;
    static constexpr double kLongPressTime = 1.5;
    static constexpr double kFlyDuration = 0.5;
    static constexpr double kDialDuration = 0.5;
    static constexpr double kDialZoom = 5;
    static constexpr CGPoint kDialTarget{240, 150};
    static constexpr float kLockedEmptyOpacity = 0.2f;
    static constexpr float kLockButtonAlpha = 0.6f;
    static constexpr const char* kFlyAnimation = "cid";
    static constexpr const char* kDialAnimationKey = "frame";
    static constexpr const char* kBackgroundImage = "App_BG.png";
    static constexpr const char* kLockClosedImage = "Lock_Closed.png";
    static constexpr const char* kLockOpenImage = "Lock_Open.png";
    static constexpr const char* kNoPhoneTitle = "Uhm..";
    static constexpr const char* kNoPhoneMessage = "Contact is not associated with a phone, please select another contact";
    static constexpr const char* kNoPhoneButton = "Back";

    UIViewController* init() override;
    void dbChangedNotification(const NSNotification& notification);
    void doSetUp();
    static bool isiPhoneLargeScreen();
    void resetFacesFrameInPortrait();
    void resetFacesFrameInLandscape();
    void layoutFacesInPortrait();
    void layoutFacesInLandscape();
    void setViewOpacity(FaceView* faceView);
    void setUpButtons();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void hideAllButCurrent();
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // The touch machine.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    // The long-press timer fired with what the touch start left it.
    void timerFinished(TimerData* data);
    void handleLongTouch(const std::set<UITouch*>& touches, UIEvent* event);
    void handleShortTouch(const std::set<UITouch*>& touches, UIEvent* event);

    // faceView:deleteFinished: - every assigned tile leaves editing.
    void faceView(FaceView* faceView, bool deleteFinished) override;
    // animationDidStop:finished: - the dial zoom is over: the call.
    void animationDidStop(CAAnimation* animation, bool finished) override;
    void dealloc() override;
    void toggleLock(UIControl& sender);
    void doDial();

    // Filling a slot: people picker, then avatar picker.
    void assignPersonToFaceView(const ABRecordRef& person, int32_t phoneIdentifier, FaceView* faceView);
    // Closes the pickers; with none open, the base's dismissal.
    void dismissModalViewControllerAnimated(bool animated) override;
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* peoplePicker) override;
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker,
                                          const ABRecordRef& person) override;
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* peoplePicker, const ABRecordRef& person,
                                          ABPropertyID property, ABMultiValueIdentifier identifier) override;
    void assignPersonToFaceView(const ABRecordRef& person, FaceView* faceView);
    void avatarPickerNavigationControllerDidCancel(AvatarPickerNavigationConroller* picker) override;
    void avatarPickerNavigationController(AvatarPickerNavigationConroller* picker, int32_t avatarId) override;
    // No person view has the grid as its delegate; answers no.
    bool shouldPerformDefaultActionForPerson(ABPersonViewController* personViewController, const ABRecordRef& person,
                                             ABPropertyID property, ABMultiValueIdentifier identifier) override;

    void transformView2ToLandscape();
    // The name order changed: every tile redraws.
    virtual void observeValueForKeyPath(const std::string& keyPath);

    bool isLocked() const;
    void setIsLocked(bool value);
    FaceView* currentView() const { return current.get(); }
    void setCurrentView(Ref<FaceView> value) { current = std::move(value); }
    UIButton* btnLocked() const { return lockButton.get(); }
    void setBtnLocked(Ref<UIButton> value) { lockButton = std::move(value); }
    bool inEditMode() const { return editMode; }
    void setInEditMode(bool value) { editMode = value; }
    bool isPortrait() const { return portrait; }
    void setIsPortrait(bool value) { portrait = value; }

    // The tiles, index = slot.
    const std::vector<Ref<FaceView>>& faceViews() const { return tiles; }
    // The avatar picker while it is on screen; null once it has gone.
    AvatarPickerNavigationConroller* picker() const { return avatarPicker.get(); }
    bool dbChanged() const { return storeChanged; }

private:
    // The tiles at their places from the running origin of the layout.
    void placeFaces(bool build);
    // Where a tile flies to: on the line from the view's centre through the
    // tile, well off the screen; the tile's own centre when there is no line.
    CGPoint farPointOf(const UIView* tile) const;
    // The tiles among the view's subviews, back to front.
    std::vector<Ref<FaceView>> facesOnView() const;
    void flyFaces(bool appearing);
    void endEditingOfAllFaces();
    void endEditingOfAssignedFaces();
    bool isFace(const UIView* view) const;
    void armLongPress(const std::set<UITouch*>& touches, UIEvent* event);
    void cancelLongPress();
    void openAvatarPicker(const ABRecordRef& person);

    std::vector<Ref<FaceView>> tiles;
    Ref<FaceView> current;
    double touchBeginTime = 0;
    bool touchHandled = false;
    Ref<UIButton> lockButton;
    bool editMode = false;
    bool portrait = false;
    WeakRef<AvatarPickerNavigationConroller> avatarPicker;
    bool storeChanged = false;

    // The pending long-press timer; the run loop owns it until it fires.
    WeakRef<NSTimer> longPressTimer;
    // The record the tap asked to dial, taken when the tap ended.
    Ref<Person> dialPerson;
    bool observingNameOrder = false;
};
