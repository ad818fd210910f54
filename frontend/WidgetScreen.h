#pragma once
// What the generic widgets show, read from the view tree for the screens of
// any host: grouped tables (section headers and footers, rows with their
// switches, details and accessories, greyed rows), the pickers inside the
// action sheets on show, and the text of a web page.
//
// Reading a table scrolls it row by row, so every row has its cell, and then
// puts the scroll position back.

#include <optional>
#include <string>
#include <vector>

class JsonWriter;
class UITableView;
class UIView;

class WidgetScreen {
public:
    struct Row {
        // The main label's text; for a row without one, the first
        // accessibility label among its other views (a picture's).
        std::string text;
        // The cell's other labels, in view order, joined by " / ".
        std::string detail;
        std::optional<bool> switchOn;
        // False for a greyed row: grey text, or a disabled switch.
        bool enabled = true;
        // "none", "disclosure", "detail", "checkmark".
        std::string accessory = "none";
        bool checked = false;
        bool reorder = false;
    };
    struct Section {
        std::string header;
        std::string footer;
        std::vector<Row> rows;
    };
    struct Picker {
        std::string sheetTitle;
        long rows = 0;
        long selected = -1;
        std::string selectedTitle;
    };

    static std::vector<Section> readTable(UITableView* table);
    // The pickers in the action sheets on show, oldest sheet first.
    static std::vector<Picker> visiblePickers();
    // The page text of the first web view on show in the tree; nullopt when none.
    static std::optional<std::string> webPageText(UIView* root);
    // The first table on show in the tree, front-most last; null when none.
    static UITableView* visibleTable(UIView* root);

    // Text lines: "[Header]", rows as "  text  detail  [ON]  >", "(footer)";
    // `focus` (counted over all rows) is marked with "> " in front.
    static std::vector<std::string> tableLines(const std::vector<Section>& sections, long focus = -1);
    static std::string pickerLine(const Picker& picker);
    // "sections": [{header, footer, rows: [{text, detail, switch, enabled,
    // accessory, checked, reorder}]}]
    static void writeTableJSON(JsonWriter& json, const std::vector<Section>& sections);
    // "pickers": [{sheet, rows, selected, selectedTitle}]
    static void writePickersJSON(JsonWriter& json, const std::vector<Picker>& pickers);
};
