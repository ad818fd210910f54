// Construction and teardown of the search view, its slide in and out with
// search mode, the fades of single decorations, the decoration factories and
// the search field.

#include "ContactSearchIndex.h"
#include "MotionDetector.h"
#include "PatternMatcher.h"
#include "PersonInfo.h"
#include "foundation/PreferenceValue.h"
#include "UILabelEx.h"
#include "UIPersonMatches.h"
#include "UIVelqoDialerViewBase.h"
#include "VelqoTheme.h"
#include "foundation/DevicePaths.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITextField.h"

namespace {

constexpr double kSlideDuration = 0.16;
constexpr double kFadeDuration = 0.16;
constexpr CGFloat kSearchFieldHeight = 22;
// One point more than the search field's height, which leaves a thin gap between the field and the
// results.
constexpr CGFloat kTableTop = 23;

}  // namespace

UIVelqoDialerViewBase::UIVelqoDialerViewBase() = default;
UIVelqoDialerViewBase::~UIVelqoDialerViewBase() = default;

UIView* UIVelqoDialerViewBase::initWithFrame(CGRect frame) {
    const CGFloat x = frame.origin.x, y = frame.origin.y, w = frame.size.width, h = frame.size.height;
    // The view starts one own height above its rectangle, directly above the
    // number field, and slides down when search mode comes on.
    if (!UIView::initWithFrame(CGRectMake(x, y - h, w, h)))
        return nullptr;
    // Keeps the rectangle as passed in, not the raised one the view starts with. For y 74 and h 44
    // the view starts at 30, while originalRect still says 74.
    originalRect = frame;
    setBackgroundColor(getColor("314F73"));
    quickSendSMS = true;
    quickSendMail = true;
    isOn = isVisibleToUser = isActivatedByUser = deallocating = alreadyShownHelpBubbles = false;
    peopleArray = nullptr;
    searchText.remove();
    padLetters.clear();

    // Comes after the defaults above, so that a value it assigns wins over them, and before the
    // children are built, since their make-up depends on members such as numberOfVisibleRows and
    // progressDisplay.
    loadSettings();

    VelqoTheme::sharedInstance()->setImagesPath(getLibrarySettingsPath());
    firstTimeVisible = true;
    std::string language = getLocalLanguage();
    // Also true when no language was stored yet, so a first start counts as a change. The new
    // language is written only in that case.
    lastLanguageChanged = !lastLanguage || *lastLanguage != language;
    if (lastLanguageChanged)
        saveSettingsValue(language, "LastLanguage");

    Ref<UIView> background = makeView<UIView>(frame);
    background->setBackgroundColor(backgroundColor());
    if (!backgroundImageFilename.empty()) {
        Ref<UIImage> image = UIImage::imageWithContentsOfFile(DevicePaths::expandTilde(backgroundImageFilename));
        Ref<UIImageView> imageView = make<UIImageView>();
        imageView->initWithImage(image);
        // The picture keeps its own size from the top left corner and is not stretched to the
        // view. A file that gives no image leaves an empty image view, and the background colour
        // shows.
        if (image)
            imageView->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
        background->addSubview(imageView);
    }
    addSubview(background);

    matchesTableOriginalRect = CGRectMake(x, y + kTableTop, w, h - kTableTop);
    Ref<UIPersonMatches> table = make<UIPersonMatches>();
    table->initWithFrame(matchesTableOriginalRect, UITableViewStylePlain);
    table->setBackgroundColor(UIColor::clearColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setAutoresizesSubviews(true);
    table->setMultipleTouchEnabled(true);  // two fingers shrink it
    table->setNumberOfVisibleRows(numberOfVisibleRows);
    table->setVelqoDialer(this);
    table->setMatchesArray(std::nullopt);
    table->setAccessibilityIdentifier("VelqoResults");
    addSubview(table);
    // The superview holds the table from here on; the local reference ends with this method.
    matchesTable = table.get();

    Ref<UITextField> field = makeView<UITextField>(CGRectMake(0, 0, w, kSearchFieldHeight));
    field->setDelegate(WeakProtocol<UITextFieldDelegate>(this));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setPlaceholder(localizeString("Search Contact"));
    field->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    field->setReturnKeyType(UIReturnKeyDone);
    field->setClearButtonMode(UITextFieldViewModeNever);
    field->setFont(UIFont::systemFontOfSize(15));
    field->setAdjustsFontSizeToFitWidth(true);
    Ref<UIImageView> glass = make<UIImageView>();
    glass->initWithImage(VelqoTheme::sharedInstance()->image(12));
    field->setLeftView(glass);
    // Needed for the glass to show at all: by default a text field never displays its left view.
    field->setLeftViewMode(UITextFieldViewModeAlways);
    field->setAccessibilityIdentifier("VelqoSearchField");
    // Added after the table, so the field lies in front of it where the two overlap.
    addSubview(field);
    searchTextField = field.get();

    // The progress displays belong to the single-row layout, and each has its own switch. With
    // more rows neither is created here, so code that uses them must expect null.
    if (numberOfVisibleRows == 1) {
        if (progressDisplay) {
            Ref<UIProgressView> bar = make<UIProgressView>();
            bar->initWithProgressViewStyle(UIProgressViewStyleBar);
            bar->setFrame(CGRectMake(x, kSearchFieldHeight, w, 9));
            bar->setProgress(0);
            bar->setAlpha(0.8);
            // Placed just behind the field but in front of the table, which was added earlier. It
            // covers the 9 points below the field, from 22 to 31.
            insertSubviewBelowSubview(bar, field.get());
            progressView = bar.get();
        }
        if (textProgressDisplay) {
            Ref<UILabel> label = makeView<UILabel>(CGRectMake(x, h - 12, w, 12));
            label->setFont(UIFont::systemFontOfSize(11));
            label->setBackgroundColor(UIColor::clearColor());
            label->setTextColor(UIColor::whiteColor());
            label->setAlpha(1);
            label->setTextAlignment(UITextAlignmentCenter);
            addSubview(label);
            progressLabel = label.get();
        }
    }

    Ref<MotionDetector> detector = make<MotionDetector>();
    detector->init();
    detector->setDelegate(WeakProtocol<MotionDetectorDelegate>(this));
    shakeDetector = detector;

    // These two come last because the people list reports back to this view as its delegate, and
    // the table, field and progress displays should exist by then.
    reset();
    reloadPeopleList();
    return this;
}

void UIVelqoDialerViewBase::dealloc() {
    // Set before anything else: reset and whatever it leads to may ask for a slide, a fade or a
    // reload, and those methods check this flag to start no animation or loading for a view that
    // is going away.
    deallocating = true;
    reset();
    lastLanguage.reset();
    if (shakeDetector) {
        // The delegate is detached before the reference is dropped, because another holder could
        // keep the detector alive and it would then still report to this view. The people list
        // below is treated the same way.
        shakeDetector->setDelegate({});
        shakeDetector = nullptr;
    }
    padLettersTextColor = nullptr;
    backgroundImageFilename.clear();
    searchTextField = nullptr;
    matchesTable = nullptr;
    searchText.remove();
    lastKeyPressedTime.reset();
    if (peopleArray) {
        peopleArray->setDelegate({});
        peopleArray = nullptr;
    }
    padLetters.clear();
    setParentView(nullptr);
    setPadView(nullptr);
    // Nothing armed for this view may fire after it.
    RunLoop::main().cancelPerformRequests(this);
    UIView::dealloc();
}

void UIVelqoDialerViewBase::reloadPeopleList() {
    // A view that is going starts no reload.
    if (deallocating)
        return;
    // The list is created once, on the first call, and later calls reload the same object. Its
    // delegate is set before the first reload, so that no report of that reload is missed.
    if (!peopleArray) {
        peopleArray = make<QumoAddressBookArray>();
        peopleArray->init();
        peopleArray->setDelegate(WeakProtocol<QumoAddressBookArrayDelegate>(this));
    }
    // Set on each call and before the reload, so a changed name order takes effect with the data
    // being loaded.
    peopleArray->setReverseFullName(reversePersonName);
    peopleArray->reloadData();
}

Ref<UIColor> UIVelqoDialerViewBase::getColor(const std::string& colorString) {
    Ref<UIColor> color = PreferenceValue::parseColor(colorString);
    // Text that cannot be parsed gives black, so callers get a colour and need no null check.
    return color ? color : UIColor::blackColor();
}

std::string UIVelqoDialerViewBase::localizeString(const std::string& key) {
    Ref<NSBundle> bundle = getMainBundle();
    // With an empty default value, a key missing from the table comes back as the key itself, the
    // same result as without a bundle. Keys therefore have to be readable texts.
    return bundle ? bundle->localizedStringForKey(key, "", "Localizable") : key;
}

std::string UIVelqoDialerViewBase::dialerLocalizeString(const std::string& key) {
    Ref<NSBundle> bundle = getDialerBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "Localizable") : key;
}

// --- Show and hide ------------------------------------------------------

void UIVelqoDialerViewBase::show(bool animate) {
    isOn = true;
    // The shift is measured from the untransformed position, not added to the current one, so a
    // second show moves nothing further. It uses the height of bounds, which a transform leaves
    // alone, and brings the view from y - h down to y.
    slide(animate, CGAffineTransformMakeTranslation(0, bounds().size.height));
    if (UILabel* label = activityTextView.get()) {
        label->setTextColor(getActivityOnColor());
        label->setText(localizeString("On"));
    }
    if (UIImageView* icon = activityImageView.get())
        icon->setImage(VelqoTheme::sharedInstance()->image(13));
    // Loops over a copy, so the array may change during the calls and each overlay stays alive.
    // Tag 1 marks overlays seen while search mode is on, tag 2 those seen while it is off; other
    // tags are left as they are.
    for (const Ref<UIView>& overlay : std::vector<Ref<UIView>>(padOverlayTextArray)) {
        if (overlay->tag() == 1)
            showOverlayText(overlay.get(), animate);
        else if (overlay->tag() == 2)
            hideOverlayText(overlay.get(), animate);
    }
    for (const Ref<UIView>& button : std::vector<Ref<UIView>>(padButtonsArray))
        showButton(button.get(), animate);
}

void UIVelqoDialerViewBase::hide(bool animate) {
    isOn = false;
    // The identity puts the view back one own height above its rectangle, where initWithFrame
    // placed it.
    slide(animate, CGAffineTransformIdentity);
    if (UILabel* label = activityTextView.get()) {
        label->setTextColor(getActivityOffColor());
        label->setText(localizeString("Off"));
    }
    if (UIImageView* icon = activityImageView.get())
        icon->setImage(VelqoTheme::sharedInstance()->image(14));
    for (const Ref<UIView>& overlay : std::vector<Ref<UIView>>(padOverlayTextArray)) {
        if (overlay->tag() == 1)
            hideOverlayText(overlay.get(), animate);
        else if (overlay->tag() == 2)
            showOverlayText(overlay.get(), animate);
    }
    for (const Ref<UIView>& button : std::vector<Ref<UIView>>(padButtonsArray))
        hideButton(button.get(), animate);
    // The message and mail decorations are only taken away here; show does not bring them back.
    // Each may be null, which hideOverlayText accepts.
    hideOverlayText(smsTextView.get(), animate);
    hideOverlayText(smsImageView.get(), animate);
    hideOverlayText(mailTextView.get(), animate);
    hideOverlayText(mailImageView.get(), animate);
}

void UIVelqoDialerViewBase::slide(bool animate, CGAffineTransform transform) {
    // During teardown the transform is set directly. The animation block below would take a new
    // strong reference to a view whose release has already begun.
    if (deallocating) {
        setTransform(transform);
        return;
    }
    // Keeps the view alive for as long as the animation block exists.
    Ref<UIView> self(this);
    UIView::animateWithDuration(
        animate ? kSlideDuration : 0, 0, UIViewAnimationOptionCurveEaseIn,
        [self, transform] { self->setTransform(transform); }, nullptr);
}

void UIVelqoDialerViewBase::fade(UIView* view, CGFloat alpha, unsigned curve, bool animate) {
    // The view must not be null, which the callers check first. Only the decoration is held, not
    // this view, so a fade may still run during teardown, then with a duration of 0.
    Ref<UIView> target(view);
    UIView::animateWithDuration(
        animate && !deallocating ? kFadeDuration : 0, 0, curve, [target, alpha] { target->setAlpha(alpha); },
        nullptr);
}

void UIVelqoDialerViewBase::showOverlayText(UIView* view, bool animate) {
    if (!view)
        return;
    // Unhidden before the alpha test, because a view can be hidden and still have alpha 1;
    // returning first would leave it invisible.
    view->setHidden(false);
    if (view->alpha() == 1)
        return;
    fade(view, 1, UIViewAnimationOptionCurveEaseIn, animate);
}

void UIVelqoDialerViewBase::hideOverlayText(UIView* view, bool animate) {
    // Hiding works through alpha alone and leaves the hidden flag as it is. A view already at 0
    // needs no second fade.
    if (!view || view->alpha() == 0)
        return;
    fade(view, 0, UIViewAnimationOptionCurveEaseIn, animate);
}

void UIVelqoDialerViewBase::showButton(UIView* view, bool animate) {
    if (!view)
        return;
    // Done before the early return below, so a button that is already visible still comes to the
    // front of its siblings.
    if (Ref<UIView> parent = view->superview())
        parent->bringSubviewToFront(view);
    view->setHidden(false);
    if (view->alpha() == 1)
        return;
    fade(view, 1, UIViewAnimationOptionCurveEaseIn, animate);
}

void UIVelqoDialerViewBase::hideButton(UIView* view, bool animate) {
    if (!view || view->alpha() == 0)
        return;
    // At alpha 0 the button stays unhidden but takes no touches.
    fade(view, 0, UIViewAnimationOptionCurveEaseOut, animate);
}

// --- Factories ----------------------------------------------------------

UIButton* UIVelqoDialerViewBase::createPadButton(CGRect rect, const std::string& text, Ref<UIColor> textColor,
                                                 Ref<UIImage> backgroundImageNormal,
                                                 Ref<UIImage> backgroundImageHighlighted,
                                                 std::function<void()> action, bool hidden) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(rect);
    button->setBackgroundImage(backgroundImageNormal, UIControlStateNormal);
    button->setBackgroundImage(backgroundImageHighlighted, UIControlStateHighlighted);
    // The handler keeps its own copy of the action, so whatever the action captures must stay
    // valid for as long as the button can be tapped.
    button->addTarget(this, [action](UIControl&) { action(); }, UIControlEventTouchUpInside);
    button->setTitle(text, UIControlStateNormal);
    button->setTitleColor(textColor, UIControlStateNormal);
    if (UILabel* title = button->titleLabel())
        title->setFont(UIFont::fontWithName("Helvetica-Bold", 20));
    button->setHidden(hidden);
    if (hidden) {
        // Alpha has to match the hidden flag: showButton returns early at alpha 1, so without this
        // the first show would make the button appear at once instead of fading in.
        button->setAlpha(0);
        button->setTag(1);
    }
    // The parent view takes over ownership and the caller gets a borrowed pointer, so parentView
    // has to be set before buttons are created.
    if (UIView* parent = parentView.get())
        parent->addSubview(button);
    return button.get();
}

namespace {

// The common part of both overlay factories. A null font keeps the label's own, and the tag
// decides in show and hide whether the overlay goes with search mode (1) or with its absence (2).
void setUpOverlay(UILabel& label, const std::string& text, Ref<UIColor> backgroundTextColor, Ref<UIColor> textColor,
                  Ref<UIFont> font, bool hidden, int tag) {
    label.setText(text);
    label.setTextColor(textColor);
    label.setBackgroundColor(backgroundTextColor);
    // Touches pass through the label to the pad below it.
    label.setUserInteractionEnabled(false);
    if (font)
        label.setFont(font);
    label.setTextAlignment(UITextAlignmentCenter);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setHidden(hidden);
    // Starts at alpha 0 so that showOverlayText fades it in; at alpha 1 it would only be unhidden.
    if (hidden)
        label.setAlpha(0);
    label.setTag(tag);
    label.setNumberOfLines(2);
}

}  // namespace

UILabel* UIVelqoDialerViewBase::createPadOverlayTextView(CGRect rect, const std::string& text,
                                                         Ref<UIColor> backgroundTextColor, Ref<UIColor> textColor,
                                                         Ref<UIFont> font, bool hidden, int tag) {
    Ref<UILabelEx> label = makeView<UILabelEx>(rect);
    // The link to this view is what sets this factory apart from the dynamic one, which makes a
    // plain label with the same set-up. Both add to padView, while buttons go to parentView.
    label->setVelqoDialer(this);
    setUpOverlay(*label, text, backgroundTextColor, textColor, font, hidden, tag);
    if (UIView* pad = padView.get())
        pad->addSubview(label);
    return label.get();
}

UILabel* UIVelqoDialerViewBase::createDynamicPadOverlayTextView(CGRect rect, const std::string& text,
                                                                Ref<UIColor> backgroundTextColor,
                                                                Ref<UIColor> textColor, Ref<UIFont> font, bool hidden,
                                                                int tag) {
    Ref<UILabel> label = makeView<UILabel>(rect);
    setUpOverlay(*label, text, backgroundTextColor, textColor, font, hidden, tag);
    if (UIView* pad = padView.get())
        pad->addSubview(label);
    return label.get();
}

// --- Search field -------------------------------------------------------

void UIVelqoDialerViewBase::refreshSearchTextField() { refreshSearchTextField(searchText); }

void UIVelqoDialerViewBase::refreshSearchTextField(const icu::UnicodeString& text) {
    UITextField* field = searchTextField.get();
    if (!field)
        return;
    std::string utf8;
    text.toUTF8String(utf8);
    field->setText(utf8);
    // One of three reasons is enough for right alignment: the default language, a blank search
    // under a right-to-left local language, or right-to-left text. The blank test reads the stored
    // searchText, the last test the text passed in. So a left-to-right name typed under a
    // right-to-left local language moves to the left, unless the default language is right-to-left
    // too.
    bool rightToLeft = isDefaultLanguageIsRTL() || (trim(searchText).isEmpty() && isLocalLanguageIsRTL()) ||
                       isStringIsRTL(text);
    field->setTextAlignment(rightToLeft ? UITextAlignmentRight : UITextAlignmentLeft);
}

// Looks at direct children only, by identity. Index 0 is the rearmost view; -1 stands for a null
// argument as well as for a view that is not in the container.
long UIVelqoDialerViewBase::getSubviewIndex(UIView* view, UIView* container) {
    if (!view || !container)
        return -1;
    const auto& children = container->subviews();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == view)
            return static_cast<long>(i);
    return -1;
}

void UIVelqoDialerViewBase::viewAnimationFinished(const std::string& animationID, bool finished, UIView* view) {
    // An interrupted animation changes nothing, so a fade-out cut short by a new fade-in cannot
    // hide the view afterwards.
    if (deallocating || !finished || !view)
        return;
    // Any identifier other than "Hide" counts as showing: the view is unhidden and brought in
    // front of its siblings.
    if (animationID == "Hide") {
        view->setHidden(true);
    } else {
        view->setHidden(false);
        if (Ref<UIView> parent = view->superview())
            parent->bringSubviewToFront(view);
    }
}
