#pragma once
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Moves values between a dialog's controls and its fields, in one direction
// per exchange: saving reads the controls into the fields, loading sets the
// controls from the fields.
class CDataExchange {
public:
    explicit CDataExchange(bool bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate) {}
    bool m_bSaveAndValidate;
};

// The field's whole text; strings are UTF-8.
void DDX_Text(const CDataExchange& dx, QLineEdit& edit, std::string& strValue);
// The list's selection index, -1 when nothing is selected.
void DDX_CBIndex(const CDataExchange& dx, QComboBox& combo, int& nIndex);
// The check box's state.
void DDX_Check(const CDataExchange& dx, QCheckBox& check, bool& bValue);
// The index of the checked button of a radio group, -1 when none is checked.
void DDX_Radio(const CDataExchange& dx, const std::vector<QRadioButton*>& group, int& nIndex);
