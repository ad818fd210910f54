#pragma once
// The telephone keypad: twelve keys, "1" to "9", "*", "0", "#", in four rows.
// The rows are as high as the dialer gives them (setRowTops; evenly split
// until then), the columns those of the device's keypad (DialerGeometry).
//
// A finger on a key plays its tone (_playSoundForKey:) and tells the
// delegate phonePad:keyDown: with the key's character, then
// phonePad:appendString: with the character as text; lifting it tells
// phonePad:keyUp:. Every message goes through the runtime, so replacements
// of them take effect. The keypad draws _keypadImage, and _pressedImage over
// the pressed key, asked for at every draw.
//
// Runtime methods (receiver first):
//   _playSoundForKey:  void(int keyIndex)
//   _keypadImage       UIImage*()
//   _pressedImage      UIImage*()
// Delegate messages sent (to an Object*):
//   phonePad:keyDown:        void(Object* pad, int character)
//   phonePad:appendString:   void(Object* pad, std::string text)
//   phonePad:keyUp:          void(Object* pad, int character)

#include <array>
#include <optional>
#include <set>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

class TPPhonePad : public UIView {
    OBJECT_CLASS_WITH_METHODS(TPPhonePad, UIView)
public:
    static constexpr int kKeyCount = 12;
    static constexpr const char* kKeys = "123456789*0#";
    // DTMF tones of the system sounds, "0" to "9", then "*" and "#".
    static constexpr unsigned kFirstToneSound = 1200;

    UIView* initWithFrame(CGRect frame) override;

    Object* delegate() const { return padDelegate.get(); }
    void setDelegate(Object* delegate) { padDelegate = delegate; }

    // The key's character; 0 for an index out of range.
    static char characterAtIndex(int index);
    // The index of a key character; -1 when it is none.
    static int indexOfCharacter(char character);
    // Where each of the four rows starts; the last ends at the bottom.
    void setRowTops(const std::array<CGFloat, 4>& tops);
    // The key's rectangle and centre in the keypad's own coordinates.
    CGRect keyRect(int index) const;
    CGPoint keyCenter(int index) const;
    // The key under the point; -1 when none.
    int keyAtPoint(CGPoint point) const;
    // The pressed key; -1 when none.
    int pressedKey() const { return pressed; }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override {}
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

    void drawRect(CGRect rect) override;

    // The keypad's own artwork.
    UIImage* ownKeypadImage();
    UIImage* ownPressedImage();

private:
    static void registerMethods(Class& cls);
    void pressKey(int index);
    void releaseKey();

    WeakRef<Object> padDelegate;
    int pressed = -1;
    std::optional<std::array<CGFloat, 4>> rowTops;
    Ref<UIImage> keypadArtwork;
    Ref<UIImage> pressedArtwork;
};
