#pragma once
// One tile of the photo grid: the slot's picture, a white frame over it and
// the contact's name below, all read from the slot's record at each redraw.
//
// In editing the tile wiggles, shrinks by 10 points on every side and shows
// its delete badge, which then covers the whole tile; a tap on the badge
// asks whether the slot should be cleared. The answer goes to the tile's
// delegate (the grid) as faceView(tile, deleteFinished): true when the slot
// was cleared. The tile and its delegate are known weakly to the question,
// so an answer that comes after they have gone reaches nobody.
// Main thread only.

#include <string>

#include "Person.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

class FaceView;

class FaceViewDelegate {
public:
    virtual ~FaceViewDelegate() = default;
    // faceView:deleteFinished: - the remove question was answered.
    virtual void faceView(FaceView* faceView, bool deleteFinished) = 0;
};

class FaceView : public UIView, public UIAlertViewDelegate {
    // Runtime methods, for readers of the screen: thePerson, isEditable.
    OBJECT_CLASS_WITH_METHODS(FaceView, UIView)
public:
    static constexpr CGFloat kWidth = 76;
    static constexpr CGFloat kHeight = 94;
    static constexpr CGFloat kPictureSize = 76;
    static constexpr CGFloat kNameHeight = 12;
    static constexpr CGFloat kEditingInset = 10;
    static constexpr double kShrinkDuration = 0.75;
    static constexpr double kResetDuration = 1.0;
    static constexpr double kWiggleDuration = 0.1;
    static constexpr double kWiggleAngle = 0.1;
    static constexpr const char* kFrameImage = "White_Frame.png";
    static constexpr const char* kEmptyFrameImage = "White_Frame_for_emptyAvatar.png";
    static constexpr const char* kBadgeImage = "SBBadgeBG.png";

    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    void setupDeleteButton();
    // The badge was tapped: the remove question.
    void removeAssignedPerson(UIControl& sender);
    // alertView:clickedButtonAtIndex:
    void clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) override;
    // Empties the slot, leaves editing and redraws.
    void doRemoveAssignedPerson();

    void drawRect(CGRect rect) override;
    // The drawing is kept until a redraw is asked for, so in editing the
    // drawing made at rest is shrunk into the smaller bounds.
    bool keepsDrawingUntilMarked() const override { return true; }
    std::string description() const;
    void assignPerson(Ref<Person> person);

    // Starts editing: the wiggle, then the shrink with the badge shown. The
    // caller sets isEditable first.
    void doWiggle(UIView* view);
    void endWiggle(Object* sender);
    // Leaves editing: the wiggle stops at once, size and badge come back.
    void cancelEditing();

    // The slot's name, and whether it is empty, for readers of the screen.
    std::string accessibilityLabel() const override;

    Person* thePerson() const { return person.get(); }
    void setThePerson(Ref<Person> value) { person = std::move(value); }
    bool isEditable() const { return editable; }
    void setIsEditable(bool value) { editable = value; }
    UIButton* deleteButton() const { return badge.get(); }
    void setDeleteButton(Ref<UIButton> value) { badge = std::move(value); }
    UIImage* whiteFrame() const { return frameImage.get(); }
    void setWhiteFrame(Ref<UIImage> value) { frameImage = std::move(value); }
    FaceViewDelegate* delegate() const { return faceDelegate.get(); }
    void setDelegate(WeakProtocol<FaceViewDelegate> value) { faceDelegate = value; }

    // The name font, shared by all tiles; made with the first tile.
    static UIFont* textFont();

private:
    static void registerMethods(Class& cls);

    WeakProtocol<FaceViewDelegate> faceDelegate;
    Ref<Person> person;
    bool editable = false;
    Ref<UIButton> badge;
    Ref<UIImage> frameImage;
};
