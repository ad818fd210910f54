#pragma once
// A row of the contacts list: the person's name, drawn by the cell itself.
// Runtime methods:
//   _drawContentInRect:selected:  void(CGRect rect, bool selected)
//   member                        Object*()   the person (an ABRecord)

#include <string>

#include "addressbook/ABRecord.h"
#include "runtime/Class.h"
#include "uikit/UITableViewCell.h"

class ABMemberCell : public UITableViewCell {
    OBJECT_CLASS_WITH_METHODS(ABMemberCell, UITableViewCell)
public:
    static constexpr const char* kReuseIdentifier = "ABMemberCell";

    ABRecord* member() const { return person.get(); }
    void setMember(ABRecordRef member);

    void drawRect(CGRect rect) override;
    // The Phone app's own drawing: the name in the rectangle.
    void ownDrawContent(CGRect rect, bool selected);
    // The rectangle the own drawing last got.
    CGRect lastContentRect() const { return drawnRect; }

private:
    static void registerMethods(Class& cls);

    ABRecordRef person;
    CGRect drawnRect;
};
