// Group 2: a contact photo at the left of every row of the contacts list.

#include "VelqoDialerHooks.h"
#include "VelqoDialerState.h"
#include "addressbook/ABPerson.h"
#include "addressbook/ABRecord.h"
#include "runtime/Messaging.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIView.h"

namespace {

// The tag is how a cell drawn again finds the photo view it already has; without it each drawing
// would add another.
constexpr int kPhotoViewTag = 99999;
constexpr CGFloat kPhotoSide = 44;

// The person's photo in the view; none when the person has none.
void setDisplayedPerson(UIImageView* photoView, Object* member) {
    // A member that is no ABRecord, or a person without image data, sets a null image. That clears
    // the photo a reused cell still shows from its previous contact.
    Ref<ABRecord> person(dynamic_cast<ABRecord*>(member));
    std::optional<std::string> bytes = person ? ABPersonCopyImageData(person) : std::nullopt;
    photoView->setImage(bytes ? UIImage::imageWithData(*bytes) : nullptr);
}

Ref<UIImageView> makePhotoView() {
    Ref<UIImageView> photoView = makeView<UIImageView>(CGRectMake(0, 0, kPhotoSide, kPhotoSide));
    if (!photoView)
        return nullptr;
    photoView->setTag(kPhotoViewTag);
    photoView->setBackgroundColor(UIColor::clearColor());
    // With interaction off, touches on the photo pass through to the cell, so the row can still be
    // selected there.
    photoView->setUserInteractionEnabled(false);
    // A photo view that loads in the background shares the list's loader.
    Ref<Object> source = dataSource.lock();
    // The loader is set up only when both the data source and the photo view know these selectors;
    // otherwise the photo view is returned without one.
    if (source && source->respondsToSelector("personImageLoadingQueue") &&
        source->respondsToSelector("personImageLoadingAddressBook") &&
        photoView->respondsToSelector("setBackgroundLoadingQueue:addressBook:")) {
        send<void>(photoView.get(),
                   "setBackgroundLoadingQueue:addressBook:", send<Object*>(source.get(), "personImageLoadingQueue"),
                   send<Object*>(source.get(), "personImageLoadingAddressBook"));
        send<void>(photoView.get(), "setImageLoadingCache:", send<Object*>(source.get(), "personImageLoadingCache"));
    }
    return photoView;
}

}  // namespace

void $ABMemberCell$_drawContentInRect$selected$(Object* self, CGRect rect, bool selected) {
    auto* cell = dynamic_cast<UIView*>(self);
    if (cell) {
        Object* member = send<Object*>(self, "member");
        Ref<UIImageView> photoView = dynamicRef<UIImageView>(cell->viewWithTag(kPhotoViewTag));
        if (!photoView) {
            photoView = makePhotoView();
            if (photoView) {
                setDisplayedPerson(photoView.get(), member);
                cell->addSubview(photoView);
            }
        } else {
            // A reused cell may now stand for another member, so the photo is set again at each
            // drawing.
            setDisplayedPerson(photoView.get(), member);
        }
    }
    // The name moves right by the photo's width.
    CGRect moved = CGRectMake(rect.size.height, rect.origin.y, rect.size.width - rect.size.height, rect.size.height);
    // The shift is the row's height, which equals the photo's width in a 44-point row: a 320 by 44
    // rectangle at x 0 becomes x 44, width 276. The incoming x is replaced, not added to.
    if (IMP* own = _ABMemberCell$_drawContentInRect$selected$)
        own->call<void>(self, "-[ABMemberCell _drawContentInRect:selected:]", moved, selected);
}

void $ABMembersDataSource$setAddressBook$(Object* self, Object* addressBook) {
    if (IMP* own = _ABMembersDataSource$setAddressBook$)
        own->call<void>(self, "-[ABMembersDataSource setAddressBook:]", addressBook);
    // makePhotoView() locks this reference to reach the loader, so photo views made before a data
    // source is known, or after it has gone, get no shared loader.
    dataSource = self;
}
