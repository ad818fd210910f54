/*
 * Copies what live widgets show into plain Row, Section and Picker values, then prints those
 * values as text lines or JSON. The reading half descends the view tree with one shared walk and
 * picks out widgets by their dynamic type. The writing half sees only the copies, so it needs no
 * view and can run after the tree has changed. A table found by visibleTable goes to readTable,
 * which accepts null, and its sections go on to tableLines or writeTableJSON. Nothing is kept
 * between calls, but readTable moves the live table's scroll position while it works.
 */
#include "frontend/WidgetScreen.h"

#include <functional>

#include "frontend/JsonWriter.h"
#include "frontend/OnScreen.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIColor.h"
#include "uikit/UILabel.h"
#include "uikit/UIPickerView.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableView.h"
#include "uikit/UIWebView.h"

namespace {

// Depth first, back to front.
void walk(UIView* view, const std::function<void(UIView*)>& visit) {
    // A null root visits nothing, so webPageText answers nullopt and visibleTable null for it.
    if (!view)
        return;
    // A view comes before its children, and the walk cannot be stopped early. Visitors that want
    // the first match must test for an earlier one themselves; those that want the last simply
    // overwrite.
    visit(view);
    for (const Ref<UIView>& child : view->subviews())
        walk(child.get(), visit);
}

// Compares the red, green and blue values rather than the objects, so a separately made colour of
// the same grey counts too. Alpha plays no part, and a label without a colour is not grey.
bool isGrey(const UILabel* label) {
    const Ref<UIColor>& colour = label->textColor();
    if (!colour)
        return false;
    const Ref<UIColor> grey = UIColor::grayColor();
    return colour->red() == grey->red() && colour->green() == grey->green() && colour->blue() == grey->blue();
}

// tableLines compares against the word "disclosure" and the JSON carries these words as they are,
// so changing one changes both outputs. Types not listed become "none".
const char* accessoryName(UITableViewCellAccessoryType type) {
    switch (type) {
    case UITableViewCellAccessoryDisclosureIndicator: return "disclosure";
    case UITableViewCellAccessoryDetailDisclosureButton: return "detail";
    case UITableViewCellAccessoryCheckmark: return "checkmark";
    default: return "none";
    }
}

WidgetScreen::Row readRow(UITableViewCell* cell, bool editing) {
    WidgetScreen::Row row;
    UILabel* main = cell->textLabel();
    row.text = main->text();
    row.enabled = !isGrey(main);
    walk(cell, [&](UIView* view) {
        // The main label is left out by pointer, since its text is already in row.text. Skipping
        // empty labels avoids stray separators: labels "Home", "" and "Work" give "Home / Work".
        if (auto* label = dynamic_cast<UILabel*>(view); label && label != main && OnScreen::isOnShow(label) &&
                                                        !label->text().empty()) {
            row.detail += (row.detail.empty() ? "" : " / ") + label->text();
        } else if (auto* control = dynamic_cast<UISwitch*>(view); control && !row.switchOn && OnScreen::isOnShow(control)) {
            // The first switch on show decides. The guard above asks whether switchOn holds a
            // value, not whether it is on, so a first switch that is off still blocks later ones.
            row.switchOn = control->isOn();
            // Can only turn enabled off: an enabled switch does not undo grey main text.
            row.enabled = row.enabled && control->isEnabled();
        }
    });
    // A row that shows no text of its own (a picture) is named by what its
    // views tell a reader of the screen.
    if (row.text.empty())
        walk(cell, [&](UIView* view) {
            // The test for an empty text is repeated here because the walk goes on after a name is
            // found; without it a later view would overwrite the first. The cell itself is visited
            // first, so its own label wins over its subviews'.
            if (row.text.empty() && !dynamic_cast<UILabel*>(view) && !dynamic_cast<UISwitch*>(view) &&
                OnScreen::isOnShow(view))
                row.text = view->accessibilityLabel();
        });
    row.accessory = accessoryName(cell->accessoryType());
    row.checked = cell->accessoryType() == UITableViewCellAccessoryCheckmark;
    row.reorder = editing && cell->showsReorderControl();
    return row;
}

}  // namespace

std::vector<WidgetScreen::Section> WidgetScreen::readTable(UITableView* table) {
    std::vector<Section> sections;
    if (!table)
        return sections;
    // Taken before the first scroll, because each row read below may move the table.
    const CGPoint offset = table->contentOffset();
    for (long s = 0; s < table->numberOfSections(); ++s) {
        Section section{table->headerTitleForSection(s), table->footerTitleForSection(s), {}};
        for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
            Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(r, s);
            table->scrollToRowAtIndexPath(path.get(), UITableViewScrollPositionNone, false);
            UITableViewCell* cell = table->cellForRowAtIndexPath(path.get());
            // A row without a cell still adds a default Row, so positions here stay equal to the
            // table's own row numbers and a focus index keeps its meaning.
            section.rows.push_back(cell ? readRow(cell, table->isEditing()) : Row{});
        }
        sections.push_back(std::move(section));
    }
    table->setContentOffset(offset);
    return sections;
}

std::vector<WidgetScreen::Picker> WidgetScreen::visiblePickers() {
    std::vector<Picker> pickers;
    for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets()) {
        // Being in a visible sheet is enough here; the picker itself is not tested with OnScreen.
        walk(sheet.get(), [&](UIView* view) {
            if (auto* picker = dynamic_cast<UIPickerView*>(view)) {
                Picker p;
                p.sheetTitle = sheet->title();
                // Only component 0 is read, so further columns of a picker do not appear in the
                // result.
                p.rows = picker->numberOfRowsInComponent(0);
                p.selected = picker->selectedRowInComponent(0);
                // A negative selection means no row, so the title is left empty instead of asking
                // the picker for a row that does not exist.
                p.selectedTitle = p.selected >= 0 ? picker->titleForRow(p.selected, 0) : "";
                pickers.push_back(std::move(p));
            }
        });
    }
    return pickers;
}

std::optional<std::string> WidgetScreen::webPageText(UIView* root) {
    std::optional<std::string> text;
    walk(root, [&](UIView* view) {
        if (auto* web = dynamic_cast<UIWebView*>(view); web && !text && OnScreen::isOnShow(web))
            text = web->pageText();
    });
    return text;
}

UITableView* WidgetScreen::visibleTable(UIView* root) {
    UITableView* found = nullptr;
    walk(root, [&](UIView* view) {
        // There is no test for an earlier hit, so the last table visited wins: the front one of
        // two siblings, or an inner table over the one that contains it.
        if (auto* table = dynamic_cast<UITableView*>(view); table && OnScreen::isOnShow(table))
            found = table;
    });
    return found;
}

std::vector<std::string> WidgetScreen::tableLines(const std::vector<Section>& sections, long focus) {
    std::vector<std::string> lines;
    long index = 0;
    for (const Section& section : sections) {
        if (!section.header.empty())
            lines.push_back("[" + section.header + "]");
        for (const Row& row : section.rows) {
            // The index runs on across sections and counts rows only, not headers or footers. With
            // sections of 2 and 3 rows, focus 3 marks the second row of the second section. The
            // default of -1 matches no row, since counting starts at 0.
            std::string line = (index++ == focus ? "> " : "  ") + row.text;
            if (!row.detail.empty())
                line += "  " + row.detail;
            // The outer test asks whether the row has a switch, the inner one whether it is on; a
            // row without a switch gets neither mark.
            if (row.switchOn)
                line += *row.switchOn ? "  [ON]" : "  [OFF]";
            if (row.checked)
                line += "  (checked)";
            if (row.accessory == "disclosure")
                line += "  >";
            if (!row.enabled)
                line += "  (greyed)";
            if (row.reorder)
                line += "  =";
            lines.push_back(line);
        }
        if (!section.footer.empty()) {
            std::string footer = section.footer;
            // Line breaks become blanks so that a footer stays a single entry in the list of
            // lines.
            for (char& c : footer)
                c = c == '\n' ? ' ' : c;
            lines.push_back("(" + footer + ")");
        }
    }
    return lines;
}

std::string WidgetScreen::pickerLine(const Picker& picker) {
    // The selection counts from 0 but is shown from 1: selected 2 in 5 rows reads "(3 of 5)", and
    // no selection (-1) reads "(0 of 5)".
    return "picker: " + picker.sheetTitle + " | " + picker.selectedTitle + " (" + std::to_string(picker.selected + 1) +
           " of " + std::to_string(picker.rows) + ")";
}

void WidgetScreen::writeTableJSON(JsonWriter& json, const std::vector<Section>& sections) {
    // Writes a key and its array, not a whole document, so the caller must have an object open.
    json.key("sections").beginArray();
    for (const Section& section : sections) {
        json.beginObject().key("header").value(section.header).key("footer").value(section.footer);
        json.key("rows").beginArray();
        for (const Row& row : section.rows) {
            json.beginObject().key("text").value(row.text).key("detail").value(row.detail).key("switch");
            // Null tells a row without a switch apart from one whose switch is off, which is
            // written as false.
            if (row.switchOn)
                json.value(*row.switchOn);
            else
                json.null();
            json.key("enabled").value(row.enabled).key("accessory").value(row.accessory);
            json.key("checked").value(row.checked).key("reorder").value(row.reorder).endObject();
        }
        json.endArray().endObject();
    }
    json.endArray();
}

void WidgetScreen::writePickersJSON(JsonWriter& json, const std::vector<Picker>& pickers) {
    json.key("pickers").beginArray();
    for (const Picker& picker : pickers) {
        json.beginObject().key("sheet").value(picker.sheetTitle).key("rows").value(static_cast<std::int64_t>(picker.rows));
        // Written as stored, counted from 0 with -1 for none, unlike the number pickerLine shows.
        json.key("selected").value(static_cast<std::int64_t>(picker.selected)).key("selectedTitle").value(picker.selectedTitle);
        json.endObject();
    }
    json.endArray();
}
