#pragma once
#include <map>

#include "ui/owner_draw_button.h"

class QWidget;

// Creates the controls of template 102 on pDialog, sized from the dialog's
// font, in template order (which is also the tab order), and sizes the dialog.
// Each control carries its id in the property "controlId". Returns the
// controls by id (the static icon, which has no id of its own, is left out).
std::map<int, QWidget*> CreateDialogControls(QWidget& dialog, const COwnerDrawButton::DrawItemHandler& onDrawItem);
