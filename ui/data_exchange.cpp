#include "ui/data_exchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "base/secure_wipe.h"

void DDX_Text(const CDataExchange& dx, QLineEdit& edit, std::string& strValue)
{
    if (dx.m_bSaveAndValidate) {
        // Copied into the field's own buffer, which a password field keeps
        // locked in memory; the passing copy is wiped.
        QByteArray utf8 = edit.text().toUtf8();
        strValue.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
        SecureWipe(utf8.data(), static_cast<size_t>(utf8.size()));
    } else
        edit.setText(QString::fromStdString(strValue));
}

void DDX_CBIndex(const CDataExchange& dx, QComboBox& combo, int& nIndex)
{
    if (dx.m_bSaveAndValidate)
        nIndex = combo.currentIndex();
    else
        combo.setCurrentIndex(nIndex);
}

void DDX_Check(const CDataExchange& dx, QCheckBox& check, bool& bValue)
{
    if (dx.m_bSaveAndValidate)
        bValue = check.isChecked();
    else
        check.setChecked(bValue);
}

void DDX_Radio(const CDataExchange& dx, const std::vector<QRadioButton*>& group, int& nIndex)
{
    if (dx.m_bSaveAndValidate) {
        nIndex = -1;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                nIndex = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    // Exclusive buttons cannot all be cleared one by one; lift that for the
    // moment so that an index outside the group leaves none checked.
    for (size_t i = 0; i < group.size(); ++i) {
        QRadioButton& button = *group[i];
        const bool bAutoExclusive = button.autoExclusive();
        button.setAutoExclusive(false);
        button.setChecked(static_cast<int>(i) == nIndex);
        button.setAutoExclusive(bAutoExclusive);
    }
}
