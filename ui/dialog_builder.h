#pragma once
#include <map>

#include "ui/dialog_units.h"
#include "ui/owner_draw_button.h"

class QRect;
class QWidget;

// Creates the controls of template 102 on pDialog, mirrored when the dialog
// reads right to left, sized from the dialog's
// font (made smaller first when the window would not fit on its screen), in
// template order (which is also the tab order), and sizes the dialog. Each
// control carries its id in the property "controlId". Returns the controls by
// id. The static icon is no control: the dialog paints it (DecorationRect).
std::map<int, QWidget*> CreateDialogControls(QWidget& dialog, const COwnerDrawButton::DrawItemHandler& onDrawItem);

// Where the dialog paints its decorative icon, in its own coordinates.
QRect DecorationRect(const QWidget& dialog);

// The stretch the dialog's controls were last laid out with, and whether it
// reads right to left.
DialogLayout LayoutOf(const QWidget& dialog);

// Sizes the dialog and places every control of template 102 on it as layout says.
void LayOutDialogControls(QWidget& dialog, const DialogLayout& layout);
