#pragma once
// A spinning list of rows in one or more components; one row of each
// component is selected. The data source gives the counts, the delegate the
// row titles and hears of a row a person picks; both are held weakly.

#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/UIView.h"

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(UIPickerView*) = 0;
    virtual long numberOfRowsInComponent(UIPickerView*, long component) = 0;
};

// Every operation is optional.
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::string titleForRow(UIPickerView*, long, long) { return {}; }
    virtual void didSelectRow(UIPickerView*, long, long) {}
};

class UIPickerView : public UIView {
    OBJECT_CLASS(UIPickerView, UIView)
public:
    // The standard size a picker takes when it is given none.
    static constexpr CGFloat kWidth = 320;
    static constexpr CGFloat kHeight = 216;

    UIView* initWithFrame(CGRect frame) override;

    UIPickerViewDataSource* dataSource() const { return source.get(); }
    void setDataSource(WeakProtocol<UIPickerViewDataSource> value) { source = value; }
    UIPickerViewDelegate* delegate() const { return pickerDelegate.get(); }
    void setDelegate(WeakProtocol<UIPickerViewDelegate> value) { pickerDelegate = value; }
    bool showsSelectionIndicator() const { return indicator; }
    void setShowsSelectionIndicator(bool value) { indicator = value; }

    long numberOfComponents() const;
    long numberOfRowsInComponent(long component) const;
    // The delegate's title; empty without one.
    std::string titleForRow(long row, long component) const;

    // Selects in code (the delegate is not told); a row or component that
    // does not exist is ignored.
    void selectRow(long row, long component, bool animated);
    // -1 when nothing is selected or there is no such component.
    long selectedRowInComponent(long component) const;
    // A person spins the component to the row: selected, and the delegate
    // hears didSelectRow. Refused (false) for a row that does not exist.
    [[nodiscard]] bool pickRow(long row, long component);

    void drawRect(CGRect rect) override;

private:
    WeakProtocol<UIPickerViewDataSource> source;
    WeakProtocol<UIPickerViewDelegate> pickerDelegate;
    bool indicator = false;
    // Selected row per component; components never selected pick row 0.
    std::vector<long> selected;
};
