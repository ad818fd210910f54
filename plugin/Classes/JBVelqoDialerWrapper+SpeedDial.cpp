// The speed-dial callout: shown over a key 1 to 9 held for a moment, naming
// the contact the key dials, with a button that offers to clear the entry.

#include <cstdlib>

#include "JBVelqoDialerWrapper.h"
#include "QumoAddressBookArray.h"
#include "UICalloutViewEx.h"
#include "UIImageExtras.h"
#include "VelqoTheme.h"
#include "addressbook/ABAddressBook.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"

namespace {

// Callouts stay within the top of the screen.
constexpr CGFloat kCalloutBoundaryHeight = 103;
constexpr CGFloat kCalloutPhotoSize = 30;

// Keeps a missing name part apart from an empty one, which combineFullname receives as different
// values.
std::optional<icu::UnicodeString> unicode(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return icu::UnicodeString::fromUTF8(*text);
}

}  // namespace

// --- Entry details ------------------------------------------------------

bool JBVelqoDialerWrapper::getPersonDetailsFromSpeedDial(const std::string& key, std::string& phoneNumber,
                                                         std::optional<std::string>& phoneNumberType,
                                                         std::optional<std::string>& fullname, Ref<UIImage>& picture) {
    // Cleared first, so the early returns leave no details of an earlier key behind. The result
    // tells only whether the key has an entry: true with no name means that just the number is
    // known, because the entry has no contact or the contact is not found.
    phoneNumberType.reset();
    fullname.reset();
    picture = nullptr;
    int32_t recordID = -1, identifier = -1;
    if (!getSpeedDial(key, phoneNumber, recordID, identifier))
        return false;
    if (recordID == -1 || !peopleArray || !peopleArray->ab())
        return true;
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(peopleArray->ab(), recordID);
    if (!person)
        return true;

    std::optional<icu::UnicodeString> name =
        QumoAddressBookArray::combineFullname(unicode(ABRecordCopyValue(person, kABPersonFirstNameProperty)),
                                              unicode(ABRecordCopyValue(person, kABPersonLastNameProperty)),
                                              std::nullopt, false);
    if (name) {
        std::string text;
        name->toUTF8String(text);
        fullname = text;
    }

    // The third field of an entry is the phone value's identifier, which
    // stays with the value when others are added or removed.
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    // A negative index means the contact no longer has the stored phone value. The type is then an
    // empty text, not a missing one, and the callout shows the name without a label.
    long index = ABMultiValueGetIndexForIdentifier(phones, identifier);
    std::optional<std::string> label = index >= 0 ? ABMultiValueCopyLabelAtIndex(phones, index) : std::nullopt;
    phoneNumberType = label ? ABAddressBookCopyLocalizedLabel(*label) : std::string();

    if (auto scaled = scaledImages.find(recordID); scaled != scaledImages.end()) {
        picture = scaled->second;
    } else if (Ref<UIImage> photo = peopleArray->getPersonImage(recordID)) {
        if (photo->size().width > kMaxCalloutPhotoWidth) {
            // Drops the ids of calls that have already run, so the list holds only pending ones
            // and does not grow with each callout.
            std::erase_if(scaleImageCalls, [](RunLoop::TimerId call) { return !RunLoop::main().isTimerPending(call); });
            WeakRef<JBVelqoDialerWrapper> weakSelf(this);
            // A wide photo is scaled later instead of holding up the callout, which appears
            // without a picture this time. The next callout for the same contact finds the result
            // in scaledImages.
            scaleImageCalls.push_back(RunLoop::main().performAfterDelay(kScaleImageDelay, nullptr, [weakSelf, recordID] {
                if (JBVelqoDialerWrapper* self = weakSelf.get())
                    self->scalePersonImage(recordID);
            }));
        } else {
            picture = photo;
        }
    }
    return true;
}

void JBVelqoDialerWrapper::scalePersonImage(int32_t recordID) {
    if (!peopleArray)
        return;
    Ref<UIImage> photo = peopleArray->getPersonImage(recordID);
    if (!photo)
        return;
    const CGSize size = photo->size();
    // The box follows the photo's orientation: 1000 by 600 is scaled towards 480 by 320, 600 by
    // 1000 towards 320 by 480, and a square photo also uses the upright box. If scaling fails
    // nothing is stored, so the next callout tries again.
    const CGSize target = size.width > size.height ? CGSizeMake(480, 320) : CGSizeMake(320, 480);
    if (Ref<UIImage> scaled = imageByScalingProportionallyToSize(photo.get(), target))
        scaledImages[recordID] = scaled;
}

// --- Showing a callout --------------------------------------------------

void JBVelqoDialerWrapper::calloutSpeedDialTimer_Fired(NSTimer& timer, const std::string& key) {
    // Only the timer that fired is forgotten; a newer one started for another key stays in place.
    if (calloutSpeedDialTimer.get() == &timer)
        calloutSpeedDialTimer = nullptr;
    // A key whose callout is still up gets no second one. The range check also keeps
    // calloutAnchorForKey inside its tables.
    if (callOuts.count(key) || key.size() != 1 || key[0] < '1' || key[0] > '9')
        return;
    std::string number;
    std::optional<std::string> label, name;
    Ref<UIImage> photo;
    if (!getPersonDetailsFromSpeedDial(key, number, label, name, photo))
        return;
    std::string title, subtitle;
    if (name) {
        title = *name;
        subtitle = label.value_or("");
    } else {
        // Without a contact name the formatted number becomes the title and the subtitle stays
        // empty.
        title = QumoAddressBookArray::formatPhoneNumber(number);
    }
    (void)showDisclosureAt(calloutAnchorForKey(key[0] - '0'), title, subtitle, "", photo, key);
}

CGPoint JBVelqoDialerWrapper::calloutAnchorForKey(int key) {
    static constexpr CGFloat kColumnCentres[] = {53, 160, 265};
    static constexpr CGFloat kRowTops[] = {0, 69, 137};
    static constexpr CGFloat kTallRowTops[] = {0, 77, 153};
    // The key must be 1 to 9. Key 6 gives column 5 % 3 = 2 and row 5 / 3 = 1, so x is 265 and y is
    // 69 below this view's bottom edge, or 77 on a large screen.
    const int column = (key - 1) % 3, row = (key - 1) / 3;
    const CGFloat rowTop = isiPhoneLargeScreen() ? kTallRowTops[row] : kRowTops[row];
    return CGPointMake(kColumnCentres[column], bounds().size.height + rowTop);
}

// Makes a callout with its clear button and starts the timer that removes it. The lifetime
// therefore counts from here, not from when the callout appears.
Ref<UICalloutViewEx> JBVelqoDialerWrapper::buildDisclosure() {
    Ref<UICalloutViewEx> callout = makeView<UICalloutViewEx>(CGRectZero);
    callout->setContentMode(UIViewContentModeCenter);

    Ref<UIButton> clear = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIImage> icon = UICalloutViewEx::_buttonImage();
    clear->setImage(icon, UIControlStateNormal);
    clear->setFrame(CGRectMake(0, 0, icon ? icon->size().width : 0, icon ? icon->size().height : 0));
    // The button holds the wrapper weakly: the action is not sent once it has gone.
    clear->addTarget(this, [this](UIControl& sender) { showDisclosurePersonDetails(&sender); },
                     UIControlEventTouchUpInside);
    callout->setRightView(clear);

    // Spent timers are removed whenever a new callout is built, so the list keeps only those that
    // can still fire.
    std::erase_if(calloutReleaseTimers, [](const WeakRef<NSTimer>& t) { return !t || !t->isValid(); });
    WeakRef<JBVelqoDialerWrapper> weakSelf(this);
    Ref<UICalloutView> shown = callout;
    // Fires once. The block holds the callout strongly, so the pointer it passes on is valid even
    // if callOuts has dropped it, and the wrapper weakly, so a waiting timer does not keep the
    // dialer alive.
    calloutReleaseTimers.push_back(NSTimer::scheduledTimerWithTimeInterval(
        kCalloutLifetime, nullptr,
        [weakSelf, shown](NSTimer& timer) {
            if (JBVelqoDialerWrapper* self = weakSelf.get())
                self->releaseDisclosure_Timer(timer, shown.get());
        },
        false));
    return callout;
}

Ref<UICalloutViewEx> JBVelqoDialerWrapper::showDisclosureAt(CGPoint point, const std::string& title,
                                                            const std::string& subTitle,
                                                            const std::string& temporaryTitle, Ref<UIImage> image,
                                                            const std::string& speedDialKey) {
    Ref<UICalloutViewEx> callout = buildDisclosure();
    callout->setTemporaryTitle(temporaryTitle);
    callout->setTitle(title);
    callout->setSubtitle(subTitle);
    if (image) {
        Ref<UIImageView> photo = make<UIImageView>();
        photo->initWithImage(image);
        photo->setContentMode(UIViewContentModeScaleAspectFill);
        photo->setFrame(CGRectMake(0, 0, kCalloutPhotoSize, kCalloutPhotoSize));
        callout->setLeftView(photo);
    }
    // The callout joins the superview, not this view, because its anchor lies below this view's
    // bounds.
    if (Ref<UIView> parent = superview())
        parent->addSubview(callout);
    UIScreen* screen = UIScreen::mainScreen();
    const CGFloat screenWidth = screen ? screen->bounds().size.width : 0;
    callout->setAnchorPoint(point, CGRectMake(0, 0, screenWidth, kCalloutBoundaryHeight), true);
    callout->setUserInteractionEnabled(true);
    // This entry stops the key from opening a second callout and lets the clear button find its
    // key again. releaseDisclosure removes it.
    callOuts[speedDialKey] = callout;
    return callout;
}

// --- Removing a callout -------------------------------------------------

void JBVelqoDialerWrapper::releaseDisclosure_Timer(NSTimer&, UICalloutView* callout) { releaseDisclosure(callout); }

void JBVelqoDialerWrapper::releaseDisclosure(UICalloutView* callout) {
    if (!callout)
        return;
    // Erasing the entry may drop the last other reference, and the callout is still needed for the
    // line after it.
    Ref<UICalloutView> keep(callout);
    callout->fadeOutWithDuration(0);
    // Matched by view rather than by key, so a late timer for an old callout cannot remove a newer
    // one shown for the same key.
    std::erase_if(callOuts, [&](const auto& entry) { return entry.second.get() == callout; });
    callout->removeFromSuperview();
}

// --- Clearing an entry --------------------------------------------------

void JBVelqoDialerWrapper::showDisclosurePersonDetails(UIView* sender) {
    // The button knows no key, so its superview is looked up among the shown callouts. If the
    // callout has been released meanwhile, no key is found and no question is asked.
    Ref<UIView> callout = sender ? sender->superview() : nullptr;
    if (!callout)
        return;
    std::string key;
    for (const auto& [name, shown] : callOuts)
        if (shown.get() == callout.get()) {
            key = name;
            break;
        }
    if (key.empty())
        return;

    // An open question is closed as cancelled before forKey changes, so its answer cannot clear
    // the new key. The member is emptied first, so that sheet's dismissal finds nothing of its own
    // to reset.
    if (Ref<UIActionSheet> open = std::exchange(clearSpeedDialSheet, nullptr))
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    if (!sheet->initWithTitle(
            localizeString("Sure you want to clear\nthe speed dial associated with key number") + " " + key,
            WeakProtocol<UIActionSheetDelegate>(this), localizeString("Cancel"), localizeString("Clear"), {}))
        return;
    sheet->setTag(kClearSheetTag);
    // The sheet carries no key of its own; didDismissWithButtonIndex reads it from here when the
    // answer comes.
    forKey = std::atoi(key.c_str());
    UIScreen* screen = UIScreen::mainScreen();
    clearSpeedDialSheet = sheet;
    sheet->showInView(makeView<UIView>(screen ? screen->applicationFrame() : CGRectZero).get());
}

void JBVelqoDialerWrapper::didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) {
    if (!actionSheet)
        return;
    Ref<UIActionSheet> keep(actionSheet);
    // The tag tells this question from other sheets with the same delegate, and only the
    // destructive button goes on to change the file. Cancelling falls through to the cleanup
    // below.
    if (actionSheet->tag() == kClearSheetTag && buttonIndex == actionSheet->destructiveButtonIndex() &&
        buttonIndex == 0) {
        const std::string path = getSpeedDialPlistPath();
        // Clearing needs an entry to clear: a missing file stays missing, and
        // one that cannot be read is never overwritten.
        std::optional<PlistDictionary> entries =
            NSFileManager::fileExistsAtPath(path) ? PropertyList::readDictionaryForUpdate(path) : std::nullopt;
        // The whole dictionary is read, changed at one key and written back, so the entries of the
        // other keys are kept.
        if (entries) {
            (*entries)[std::to_string(forKey)] = PlistValue("");
            (void)PropertyList::writeFile(path, PlistValue(*entries), PropertyList::Format::Xml);
        }
    }
    // A sheet that has been replaced must not clear the reference to its successor.
    if (clearSpeedDialSheet.get() == actionSheet)
        clearSpeedDialSheet = nullptr;
}
