#pragma once
// How questions look on the system versions this platform stands for (all
// below 7.0, which drew them alike): the dimmed screen behind them, the
// alert's dark blue glossy box with its white rim, the action sheet's
// blue-grey panel, and their buttons. Drawn into the current graphics
// context, in its coordinates.

#include <string>

#include "uikit/CGGeometry.h"
#include "uikit/UIFont.h"

namespace QuestionDrawing {

enum class Backdrop {
    // Darker towards the edges, as behind an alert.
    kRadial,
    // Evenly, as behind an action sheet.
    kEven,
};

enum class ButtonStyle {
    kAlert,
    // The cancel button of an alert: darker.
    kAlertCancel,
    kSheet,
    kSheetCancel,
    kSheetDestructive,
};

// Darkens what is drawn in the area so far.
void dim(CGRect area, Backdrop backdrop);
void drawAlertBox(CGRect box);
void drawSheetPanel(CGRect panel);
// A button's face and its title, centred on one line.
void drawButton(CGRect frame, const std::string& title, ButtonStyle style);
// Text wrapped and centred in the rectangle's width from its top, in white
// with the dark shadow the device gives text on these panels.
void drawPanelText(const std::string& text, const UIFont& font, CGRect rect);

}  // namespace QuestionDrawing
