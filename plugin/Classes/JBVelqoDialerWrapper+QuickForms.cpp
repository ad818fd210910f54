// The quick SMS and e-mail forms staged on the keypad: holder, cover, flip
// and restore, the forms' buttons, the mail composer or mailto: link, the
// keyboard, and hiding the second window.

#include <unicode/unistr.h>

#include "JBVelqoDialerWrapper.h"
#include "PersonInfo.h"
#include "VelqoTheme.h"
#include "foundation/URLEncoding.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIWindow.h"

namespace {

// The flip's stop handler acts only while the holder it was armed for is
// still the one staged.
UIViewAnimationStopHandler whileStaged(JBVelqoDialerWrapper* view, UIView* holder,
                                       void (JBVelqoDialerWrapper::*end)()) {
    // Both references are weak, so a pending animation keeps neither view alive. Comparing with
    // padOwner makes the handler do nothing once disposePadView has cleared it or a later staging
    // has replaced it.
    return [weakView = WeakRef<JBVelqoDialerWrapper>(view), weakHolder = WeakRef<UIView>(holder),
            end](const std::string&, bool, Object*) {
        JBVelqoDialerWrapper* self = weakView.get();
        UIView* armed = weakHolder.get();
        if (self && armed && self->padOwner.get() == armed)
            (self->*end)();
    };
}

}  // namespace

// --- Staging --------------------------------------------------------------

bool JBVelqoDialerWrapper::stageForm(const std::function<Ref<UIView>(CGRect frame)>& makeForm) {
    // Any earlier staging is undone first, so the pad is back under its real parent before its
    // superview, frame and index are read. A pad without a superview is refused, since there would
    // be no place to restore it to.
    disposePadView();
    Ref<UIView> pad(padView.get());
    Ref<UIView> padParent = pad ? pad->superview() : nullptr;
    if (!padParent)
        return false;
    const CGRect frame = pad->frame();

    Ref<UIView> cover = makeView<UIView>(frame);
    cover->setBackgroundColor(UIColor::blackColor());
    padParent->addSubview(cover);
    coverOriginalPadView = cover.get();
    _padViewSuperView = nullptr;
    // The index is read while the pad is still in its parent, and the cover was added on top, so
    // it does not shift it. disposePadView puts the pad back at this index.
    padIndexInParent = getSubviewIndex(pad.get(), padParent.get());

    Ref<UIView> holder = makeView<UIView>(frame);
    holder->setBackgroundColor(UIColor::clearColor());
    holder->setClipsToBounds(true);
    holder->setAutoresizingMask(UIViewAutoresizingFlexibleBottomMargin);
    Ref<UIView> grandParent = padParent->superview();
    // With a pad at (0, 200, 320, 260), the lifted holder is (0, 0, 320, 460) in the grandparent;
    // the pad keeps its frame and the form goes to y 200. Otherwise the holder takes the pad's
    // frame, and pad and form both start at its origin.
    const bool liftToGrandParent = isiOS6() && grandParent;
    if (liftToGrandParent) {
        holder->setFrame(CGRectMake(0, 0, frame.size.width, frame.origin.y + frame.size.height));
        // Set only when lifted. disposePadView reads null here as "the holder's superview is the
        // pad's home, and the pad's frame has to be taken from the holder".
        _padViewSuperView = padParent.get();
        grandParent->addSubview(holder);
    } else {
        padParent->addSubview(holder);
    }
    padOwner = holder.get();

    pad->removeFromSuperview();
    if (!liftToGrandParent)
        pad->setFrame(CGRectMake(0, 0, frame.size.width, frame.size.height));
    holder->addSubview(pad);

    Ref<UIView> form = makeForm(pad->frame());
    // The pad has already been moved by now, so a form that cannot be made must go through
    // disposePadView to put the pad back and remove the cover and holder.
    if (!form) {
        disposePadView();
        return false;
    }
    CGRect placed = form->frame();
    placed.origin = liftToGrandParent ? CGPointMake(0, frame.origin.y) : CGPointZero;
    form->setFrame(placed);
    holder->addSubview(form);
    // Leaves the form at index 0 and the pad at index 1. rotatePadView swaps exactly these two
    // indexes, so the holder must have no other subviews.
    holder->sendSubviewToBack(form.get());
    return true;
}

bool JBVelqoDialerWrapper::smsSelectedNumber() {
    if (!quickSendSMS)
        return UIVelqoDialerViewBase::smsSelectedNumber();
    Ref<PersonInfo> person(selectedPerson());
    // Checked before staging, so a missing person or number leaves the keypad untouched.
    if (!person || person->phoneNumber().empty())
        return false;
    bool staged = stageForm([&](CGRect frame) -> Ref<UIView> {
        Ref<UISMSTextView> form = make<UISMSTextView>();
        if (!form->initWithButtons(frame, person, localizeString("Send"), localizeString("Cancel"), getMainBundle(),
                                   getLibrarySettingsPath(), smsLengthCharsUnicode, smsLengthCharsEnglish))
            return nullptr;
        form->setButtonDelegate(WeakProtocol<UISMSTextViewDelegate>(this));
        smsView = form.get();
        return form;
    });
    if (!staged)
        return false;
    WeakRef<JBVelqoDialerWrapper> weakSelf(this);
    // The flip runs later from the main run loop. The timer's id is kept so that disposePadView
    // can cancel it, and is zeroed once it fires so that no finished timer is cancelled.
    stagingCall = RunLoop::main().performAfterDelay(kStagingDelay, nullptr, [weakSelf] {
        if (JBVelqoDialerWrapper* self = weakSelf.get()) {
            self->stagingCall = 0;
            self->rotatePadView();
        }
    });
    return true;
}

bool JBVelqoDialerWrapper::mailSelectedNumber() {
    if (!quickSendMail)
        return UIVelqoDialerViewBase::mailSelectedNumber();
    Ref<PersonInfo> person(selectedPerson());
    if (!person || person->emails().empty())
        return false;
    bool staged = stageForm([&](CGRect frame) -> Ref<UIView> {
        Ref<UIEmailTextView> form = make<UIEmailTextView>();
        if (!form->initWithButtons(frame, person, localizeString("Send"), localizeString("Cancel"), getMainBundle(),
                                   getLibrarySettingsPath()))
            return nullptr;
        form->setButtonDelegate(WeakProtocol<UIEmailTextViewDelegate>(this));
        emailView = form.get();
        return form;
    });
    if (!staged)
        return false;
    WeakRef<JBVelqoDialerWrapper> weakSelf(this);
    // Unlike the SMS form, this delayed step does not flip the pad: it shows the form, and the
    // flip starts in selectedEmail. The e-mail field is read again when the timer fires, because
    // the form may be gone by then.
    stagingCall = RunLoop::main().performAfterDelay(kStagingDelay, nullptr, [weakSelf] {
        JBVelqoDialerWrapper* self = weakSelf.get();
        if (!self)
            return;
        self->stagingCall = 0;
        if (Ref<UIEmailTextView> form{self->emailView.get()})
            (void)form->show();
    });
    return true;
}

// --- Flip and restore -----------------------------------------------------

void JBVelqoDialerWrapper::rotatePadView() {
    setUserInteractionEnabled(false);
    UIView* holder = padOwner.get();
    if (!holder)
        return;
    showKeyboard(false, false);
    // The flag changes only in the stop handlers, so during a flip it still names the side that
    // was in front at the start. It picks the direction, the delay and the handler that will
    // finish the flip.
    const bool formInFront = padTextDialogVisible;
    UIView::beginAnimations("", nullptr);
    if (formInFront) {
        UIView::setAnimationDelay(kFlipBackDelay);
        UIView::setAnimationDidStopSelector(
            whileStaged(this, holder, &JBVelqoDialerWrapper::animateViewAnimationFinished_DialogHidden));
        UIView::setAnimationTransition(UIViewAnimationTransitionFlipFromLeft, holder, true);
    } else {
        UIView::setAnimationDidStopSelector(
            whileStaged(this, holder, &JBVelqoDialerWrapper::animateViewAnimationFinished_DialogVisible));
        UIView::setAnimationTransition(UIViewAnimationTransitionFlipFromRight, holder, true);
    }
    UIView::setAnimationCurve(UIViewAnimationCurveEaseInOut);
    UIView::setAnimationDuration(kFlipDuration);
    // The swap has to happen between begin and commit, because it is the change the transition
    // animates. The same swap serves both directions.
    holder->exchangeSubviewAtIndex(0, 1);
    UIView::commitAnimations();
}

void JBVelqoDialerWrapper::animateViewAnimationFinished_DialogVisible() {
    padTextDialogVisible = true;
    // At most one form is set, since stageForm starts by clearing both. The keyboard comes up only
    // now, after the flip; rotatePadView put it away before starting.
    if (UISMSTextView* form = smsView.get())
        (void)form->becomeFirstResponder();
    if (UIEmailTextView* form = emailView.get())
        (void)form->becomeFirstResponder();
    showKeyboard(true, true);
}

void JBVelqoDialerWrapper::animateViewAnimationFinished_DialogHidden() {
    // Keeps the wrapper alive through both calls, whatever removing the views releases.
    Ref<JBVelqoDialerWrapper> self(this);
    disposePadView();
    show(true);
}

// Returns the keypad to its place and forgets the form. It also runs when nothing is staged:
// interaction, the flag and a pending timer are reset before the holder check, and the rest is
// skipped.
void JBVelqoDialerWrapper::disposePadView() {
    setUserInteractionEnabled(true);
    padTextDialogVisible = false;
    // A flip or show still due would find no holder, or a later one.
    if (stagingCall != 0) {
        RunLoop::main().cancelTimer(stagingCall);
        stagingCall = 0;
    }
    Ref<UIView> holder(padOwner.get());
    if (!holder)
        return;
    showKeyboard(false, false);
    Ref<UIView> pad(padView.get());
    // The pad is moved only if it still sits in this holder; one that has been placed elsewhere is
    // left alone.
    if (pad && pad->superview().get() == holder.get()) {
        pad->removeFromSuperview();
        Ref<UIView> home(_padViewSuperView.get());
        if (!home) {
            // stageForm moved the pad to the holder's origin in this case, so the holder's frame
            // is the pad's old frame: (0, 200, 320, 260) rather than (0, 0, 320, 260). A lifted
            // pad never changed its frame and skips this.
            pad->setFrame(holder->frame());
            home = holder->superview();
        }
        if (home)
            home->insertSubview(pad, padIndexInParent);
    }
    _padViewSuperView = nullptr;
    if (UIView* cover = coverOriginalPadView.get())
        cover->removeFromSuperview();
    holder->removeFromSuperview();
    // Clearing this also disarms the stop handler of a flip still running, which compares its
    // holder with padOwner.
    padOwner = nullptr;
    coverOriginalPadView = nullptr;
    smsView = nullptr;
    emailView = nullptr;
}

// --- The forms' buttons ---------------------------------------------------

void JBVelqoDialerWrapper::smsButtonClicked(UISMSTextView* form, long buttonIndex) {
    if (!form)
        return;
    Ref<JBVelqoDialerWrapper> self(this);
    if (buttonIndex != form->cancelButtonIndex()) {
        PersonInfo* person = form->forPerson();
        UITextView* message = form->text();
        // The number and text are copied into the command, so sending no longer depends on the
        // form, and the flip back starts without waiting for the result. A missing person gives an
        // empty number, which executeCommandThread reports as a failure.
        executeCommand(SMSCommand{person ? person->getTrimmedPhoneNumber() : std::string(),
                                  message ? message->text() : std::string()});
        rotatePadView();
        return;
    }
    // Before the first flip has finished there is nothing to flip back from, so the keypad is
    // restored at once.
    if (padTextDialogVisible)
        rotatePadView();
    else
        disposePadView();
}

// The choice of an address is what turns the e-mail form to the front; the arguments are not
// needed here.
bool JBVelqoDialerWrapper::selectedEmail(UIEmailTextView*, const std::string&, PersonInfo*) {
    rotatePadView();
    return true;
}

void JBVelqoDialerWrapper::emailButtonClicked(UIEmailTextView* form, long buttonIndex) {
    if (!form)
        return;
    Ref<JBVelqoDialerWrapper> self(this);
    Ref<UIEmailTextView> keep(form);
    if (buttonIndex == form->cancelButtonIndex()) {
        if (padTextDialogVisible)
            rotatePadView();
        else
            disposePadView();
        return;
    }
    // The fields must be read before disposePadView takes the form down. There is no flip back,
    // unlike after sending an SMS.
    sendMail(form);
    disposePadView();
}

// No subject at all gives a single space, a typed one is used as it is, and an empty one is
// replaced by the start of the body. An empty body then gives an empty subject.
std::string JBVelqoDialerWrapper::mailSubject(const std::optional<std::string>& subject, const std::string& body) {
    std::string chosen = subject.value_or(" ");
    if (!chosen.empty())
        return chosen;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(body);
    if (text.countChar32() < kSubjectFromBodyLength)
        return body;
    // Cut after whole characters, never inside one.
    std::string cut;
    // The limit counts code points, while the substring needs a UTF-16 index. moveIndex32 converts
    // between them: an emoji stored as two units advances the count by one and the index by two.
    text.tempSubString(0, text.moveIndex32(0, kSubjectFromBodyLength)).toUTF8String(cut);
    return cut + "..";
}

std::string JBVelqoDialerWrapper::mailtoURL(const std::string& recipient, const std::string& subject,
                                            const std::string& body) {
    // Each part encoded as a component, so none of them can add a header or
    // cut another short.
    return "mailto:" + URLEncoding::encodeComponent(recipient, "@+") +
           "?subject=" + URLEncoding::encodeComponent(subject) + "&body=" + URLEncoding::encodeComponent(body);
}

void JBVelqoDialerWrapper::sendMail(UIEmailTextView* form) {
    const std::string recipient = form->recipient() ? form->recipient()->text() : std::string();
    // An untouched Subject field has no text at all, which the subject rule
    // tells from a text typed and deleted again.
    std::optional<std::string> subject;
    if (form->subject())
        subject = form->subject()->textOrNil();
    const std::string body = form->text() ? form->text()->text() : std::string();
    const std::string mailSubjectText = mailSubject(subject, body);

    UIApplication* app = UIApplication::sharedApplication();
    if ((isDeviceOnThreeO() || isDeviceOnFourO()) && MFMailComposeViewController::canSendMail()) {
        UIViewController* presenter = nullptr;
        // The selector is looked up at run time, since not every application object has it.
        // Without a controller from it, the key window's root controller presents the composer.
        if (app && app->respondsToSelector("currentViewController"))
            presenter = send<UIViewController*>(app, "currentViewController");
        if (!presenter)
            if (UIWindow* window = UIWindow::keyWindow())
                presenter = window->rootViewController();
        Ref<MFMailComposeViewController> made = makeViewController<MFMailComposeViewController>();
        if (presenter && made) {
            made->setMailComposeDelegate(WeakProtocol<MFMailComposeViewControllerDelegate>(this));
            made->setToRecipients({recipient});
            made->setSubject(mailSubjectText);
            made->setMessageBody(body, false);
            // Held until mailComposeController takes it back, so the composer outlives this
            // method.
            composer = made;
            presenter->presentModalViewController(made, true);
            return;
        }
    }
    // Reached when the composer cannot be used: wrong system, no mail account set up, or nothing
    // to present it. The message then goes out as a mailto: link, and a refused link is reported
    // to the user.
    if (!app)
        return;
    if (app->respondsToSelector("didFinishAnimatingUnderLockSuspension"))
        send<void>(app, "didFinishAnimatingUnderLockSuspension");
    if (!app->openURL(mailtoURL(recipient, mailSubjectText, body)))
        notify(localizeString("Cannot Send Mail"));
}

void JBVelqoDialerWrapper::mailComposeController(MFMailComposeViewController* controller, MFMailComposeResult,
                                                 const std::string&) {
    Ref<JBVelqoDialerWrapper> self(this);
    // The member is emptied before the dismissal, while the local reference keeps the composer
    // alive until this method returns. The result is not examined, so cancelled, saved and failed
    // mails all end the same way.
    Ref<MFMailComposeViewController> finished = std::exchange(composer, nullptr);
    if (controller)
        controller->dismissModalViewControllerAnimated(true);
}

// --- Keyboard and windows -------------------------------------------------

void JBVelqoDialerWrapper::showKeyboard(bool show, bool animate) {
    // The automatic keyboard is preferred, then the active one, and a new one is made only when
    // neither exists. Without any keyboard the call does nothing.
    UIKeyboard* keyboard = UIKeyboard::automaticKeyboard();
    if (!keyboard)
        keyboard = UIKeyboard::activeKeyboard();
    if (!keyboard && UIKeyboard::isAvailable()) {
        Ref<UIKeyboard> made = make<UIKeyboard>();
        if (made->initWithDefaultSize()) {
            if (UIWindow* window = UIWindow::windowOfView(this))
                window->addSubview(made);
            keyboard = made.get();
        }
    }
    if (!keyboard)
        return;
    if (show)
        keyboard->orderInWithAnimation(animate);
    else
        keyboard->orderOutWithAnimation(animate);
}

void JBVelqoDialerWrapper::hideView() {
    UIApplication* app = UIApplication::sharedApplication();
    if (!app)
        return;
    std::vector<UIWindow*> windows = app->windows();
    // Nothing is hidden unless there is a second window, and not while that window is the key
    // window. Only its subviews are hidden; the window itself stays as it was.
    if (windows.size() < 2 || windows[1]->isKeyWindow())
        return;
    for (const Ref<UIView>& sub : windows[1]->subviews())
        sub->setHidden(true);
}
