#include "ui/settings_exchange.h"

void DDX_TypeList(const CDataExchange& dx, QComboBox& combo, TypeIndex& type)
{
    int nIndex = type.nValue;
    DDX_CBIndex(dx, combo, nIndex);
    // A filled list always has a selection once loaded; before that, the type
    // stays as it was.
    if (dx.m_bSaveAndValidate && nIndex >= 0)
        type = TypeIndex(nIndex);
}

void DDX_MethodRadio(const CDataExchange& dx, const std::vector<QRadioButton*>& group, Method& method)
{
    int nIndex = MethodNumber(method);
    DDX_Radio(dx, group, nIndex);
    // An exclusive group always has one button checked once loaded; before
    // that, the method stays as it was.
    if (dx.m_bSaveAndValidate && nIndex >= 0)
        method = MethodWithNumber(nIndex);
}
