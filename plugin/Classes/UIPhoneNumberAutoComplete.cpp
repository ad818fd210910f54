/*
 * Draws a phone number in up to two colours and runs two one-shot timers, one for a held call and
 * one for a held finger. setPhoneNumber stores the typed number and the completion; drawing, the
 * screen-reader text and the held call each read those two strings when they run, so they cannot
 * disagree. splitCompletion decides where the colour changes, for the drawing and for the
 * screen-reader highlight alike. Each timer sits in its own field: starting stops a pending one
 * first, and firing empties the field. calledOnHold carries the outcome of a held call over to
 * takeHoldCall.
 */
#include "UIPhoneNumberAutoComplete.h"

#include <unicode/unistr.h>

#include "foundation/PhoneNumberTrim.h"
#include "QumoAddressBookArray.h"
#include "VelqoTheme.h"
#include "foundation/NSTimer.h"
#include "foundation/URLEncoding.h"
#include "uikit/CGContext.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UIStringDrawing.h"

namespace {

// Whatever is not one of these four counts as a digit in splitCompletion, so a leading "+" takes
// up one place.
bool isSeparator(char16_t c) { return c == u' ' || c == u')' || c == u'(' || c == u'-'; }

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Lengths here are in UTF-16 units, not bytes: "é" is two bytes of UTF-8 but one unit.
std::int32_t utf16Length(const std::string& text) { return icu::UnicodeString::fromUTF8(text).length(); }

}  // namespace

UIView* UIPhoneNumberAutoComplete::initWithFrame(CGRect frame) {
    if (!UILabel::initWithFrame(frame))
        return nullptr;
    highlight = isiOS6() ? UIColor::lightGrayColor() : UIColor::grayColor();
    // A label takes no touches by itself; this one is held to open a card.
    setUserInteractionEnabled(true);
    return this;
}

void UIPhoneNumberAutoComplete::dealloc() {
    labelDelegate = nullptr;
    // The timer blocks use a bare this, so both timers are invalidated before the base class is
    // torn down.
    stopCallTimer();
    stopFingerHoldTimer();
    UILabel::dealloc();
}

void UIPhoneNumberAutoComplete::setPhoneNumber(std::string phoneNumber,
                                               std::optional<std::string> autoCompletePhoneNumber) {
    typedNumber = std::move(phoneNumber);
    completion = std::move(autoCompletePhoneNumber);
    setNeedsDisplay();
}

void UIPhoneNumberAutoComplete::setHighlightColor(Ref<UIColor> color) {
    highlight = std::move(color);
    setNeedsDisplay();
}

std::pair<std::string, std::string> UIPhoneNumberAutoComplete::splitCompletion(const std::string& phoneNumber,
                                                                               const std::string& completion) {
    if (phoneNumber.empty())
        return {completion, ""};
    // The leading :: picks the free function; inside the class the member of the same name hides
    // it.
    const std::int32_t typedDigits = utf16Length(::trimPhoneNumber(phoneNumber));
    const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(completion);
    std::int32_t counted = 0;
    std::int32_t end = 0;
    // Only the count of digits is compared, not the digits themselves. With "(555) 123" typed, the
    // count is 6; in "(555) 123-4567" the sixth digit is at index 8, the "-" at 9 is passed over,
    // and the "4" at 10 ends the loop, so end is 10. When at least as many digits were typed as
    // the completion has, the loop runs to the end and the rest is empty.
    for (; end < whole.length(); ++end) {
        const char16_t c = whole.charAt(end);
        if (counted < typedDigits) {
            if (!isSeparator(c))
                ++counted;
        } else if (!isSeparator(c)) {
            break;
        }
    }
    return {toUTF8(whole.tempSubString(0, end)), toUTF8(whole.tempSubString(end))};
}

std::string UIPhoneNumberAutoComplete::trimPhoneNumber(const std::optional<std::string>& number) {
    return number ? ::trimPhoneNumber(*number) : std::string();
}

void UIPhoneNumberAutoComplete::drawTextInRect(CGRect rect) {
    const UIFont& labelFont = *font();
    const std::string completed = completion.value_or("");
    const CGFloat width = rect.size.width;
    CGFloat drawSize = labelFont.pointSize();
    CGSize measured;
    // The shrinking calls write the reduced size to drawSize, which the drawing below uses.
    // Without shrinking, drawSize stays at the font's own point size.
    if (adjustsFontSizeToFitWidth() && !completed.empty())
        measured = sizeWithFont(completed, labelFont, minimumFontSize(), &drawSize, width, lineBreakMode());
    else if (adjustsFontSizeToFitWidth() && !typedNumber.empty())
        measured = sizeWithFont(typedNumber, labelFont, minimumFontSize(), &drawSize, width, lineBreakMode());
    else
        measured = sizeWithFont(completed.empty() ? QumoAddressBookArray::formatPhoneNumber(typedNumber) : completed,
                                labelFont);

    CGFloat x = rect.origin.x;
    if (textAlignment() == UITextAlignmentRight)
        x = width - measured.width;
    else if (textAlignment() == UITextAlignmentCenter)
        x = (width - measured.width) / 2;
    const CGFloat y = baselineAdjustment() == UIBaselineAdjustmentAlignCenters
                          ? (rect.size.height - measured.height) / 2
                          : rect.origin.y;

    CGContextRef context = UIGraphicsGetCurrentContext();
    // The drawing changes the context's fill colour; saving and restoring keeps that from reaching
    // whatever is drawn next.
    CGContextSaveGState(context);
    auto draw = [&](const std::string& text, const UIColor* color, CGFloat at, CGFloat within) {
        CGContextSetFillColorWithColor(context, color);
        return drawAtPoint(text, CGPointMake(at, y), within, labelFont, drawSize, lineBreakMode(),
                           baselineAdjustment());
    };
    if (completed.empty()) {
        if (!typedNumber.empty())
            draw(QumoAddressBookArray::formatPhoneNumber(typedNumber), currentTextColor().get(), x, width);
    } else {
        auto [typedPart, rest] = splitCompletion(typedNumber, completed);
        // The rest begins where the typed part ended and gets the width that is left: with a width
        // of 200 and a typed part 80 wide, it starts at x + 80 and has 120.
        const CGSize drawn = draw(typedPart, currentTextColor().get(), x, width);
        if (!rest.empty())
            draw(rest, highlight.get(), x + drawn.width, width - drawn.width);
    }
    CGContextRestoreGState(context);
}

// --- Call timer -----------------------------------------------------------

void UIPhoneNumberAutoComplete::startCallTimer() {
    // At most one call timer is pending, and the flag is reset so that an earlier press cannot
    // count as the held call of this one.
    stopCallTimer();
    calledOnHold = false;
    callTimer = NSTimer::scheduledTimerWithTimeInterval(
        kCallHoldTime, Ref<Object>(this), [this](NSTimer&) { callAutoCompleteNumber(); }, false);
}

void UIPhoneNumberAutoComplete::stopCallTimer() {
    // The local reference keeps the timer alive while it is invalidated. With none pending nothing
    // happens, so stopping twice does no harm.
    if (Ref<NSTimer> pending = std::move(callTimer))
        pending->invalidate();
}

void UIPhoneNumberAutoComplete::callAutoCompleteNumber() {
    // The timer has fired by now, so a later stopCallTimer must find nothing. With no completion
    // to call, calledOnHold stays false after a fresh start, and so it does when openURL returns
    // false; the button's action may then go ahead.
    callTimer = nullptr;
    const std::string number = trimPhoneNumber(completion);
    if (number.empty())
        return;
    // Encoded as every tel: link: "#", ";" and "?" cannot add parts to it.
    calledOnHold = UIApplication::sharedApplication()->openURL("tel:" + URLEncoding::encodeComponent(number, "+*"));
}

// --- Finger hold ------------------------------------------------------------

void UIPhoneNumberAutoComplete::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    startFingerHoldTimer();
    UILabel::touchesBegan(touches, event);
}

void UIPhoneNumberAutoComplete::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    stopFingerHoldTimer();
    UILabel::touchesEnded(touches, event);
}

void UIPhoneNumberAutoComplete::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    stopFingerHoldTimer();
    UILabel::touchesCancelled(touches, event);
}

void UIPhoneNumberAutoComplete::startFingerHoldTimer() {
    // A new touch starts the two seconds afresh instead of adding a second timer.
    stopFingerHoldTimer();
    fingerHoldTimer = NSTimer::scheduledTimerWithTimeInterval(
        kFingerHoldTime, Ref<Object>(this), [this](NSTimer&) { fingerHoldTimer_Fired(); }, false);
}

void UIPhoneNumberAutoComplete::stopFingerHoldTimer() {
    if (Ref<NSTimer> pending = std::move(fingerHoldTimer))
        pending->invalidate();
}

void UIPhoneNumberAutoComplete::fingerHoldTimer_Fired() {
    // Emptied before the delegate is told, so that isFingerHoldTimerPending is already false
    // during its callback.
    fingerHoldTimer = nullptr;
    if (UIPhoneNumberAutoCompleteDelegate* target = labelDelegate.get(); target && target->respondsToFingerHold())
        target->fingerHold();
}

// --- Screen readers ---------------------------------------------------------

std::string UIPhoneNumberAutoComplete::accessibilityLabel() const {
    // The same choice as in drawTextInRect: a non-empty completion is given as stored, a typed
    // number is formatted first.
    if (completion && !completion->empty())
        return *completion;
    return typedNumber.empty() ? std::string() : QumoAddressBookArray::formatPhoneNumber(typedNumber);
}

std::vector<UIAccessibilityTextRun> UIPhoneNumberAutoComplete::accessibilityTextRuns() const {
    const std::string shown = accessibilityLabel();
    if (shown.empty())
        return {};
    UIAccessibilityTextRun run{shown, {}};
    if (completion && !completion->empty()) {
        auto [typedPart, rest] = splitCompletion(typedNumber, *completion);
        // The highlight runs from the end of the typed part to the end of the text: "(555) 12" in
        // "(555) 123-4567" gives 8 to 14. A fully typed completion gets none.
        if (!rest.empty())
            run.highlights.push_back({utf16Length(typedPart), utf16Length(shown)});
    }
    return {run};
}
