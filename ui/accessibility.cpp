/*
 * Gives screen readers accessible interfaces for owner-drawn buttons. A factory, keyed on the
 * button's dialog control ID, wraps the two link IDs as pressable links named by their caption,
 * and the progress ID as a read-only value from 0 to 100 taken from the enclosing CCryptDlg. Every
 * other object gets null, so Qt uses its default interface.
 */
#include "ui/accessibility.h"

#include <QAccessibleWidget>
#include <QVariant>

#include "res/dialog_102.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/crypt_dlg.h"
#include "ui/mnemonic.h"
#include "ui/owner_draw_button.h"

namespace {

// The caption as the name, the Alt key as the accelerator, a click as the press.
class CAccessibleLink : public QAccessibleWidget {
public:
    explicit CAccessibleLink(COwnerDrawButton* pLink) : QAccessibleWidget(pLink, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // An explicitly set accessible name wins; otherwise the caption with its mnemonic
            // marker removed.
            return widget()->accessibleName().isEmpty() ? WithoutMnemonic(Link()->text()) : widget()->accessibleName();
        case QAccessible::Accelerator: {
            // QKeySequence::mnemonic yields the Alt shortcut for a marked letter in the caption,
            // or empty when there is none, which gives an empty accelerator.
            const QKeySequence key = QKeySequence::mnemonic(Link()->text());
            return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
        }
        default: return QAccessibleWidget::text(t);
        }
    }

    // Press is listed ahead of the base widget's actions.
    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& strAction) override
    {
        // Press clicks the button, so clicked fires just as for a mouse click.
        if (strAction == pressAction())
            Link()->click();
        else
            QAccessibleWidget::doAction(strAction);
    }

private:
    COwnerDrawButton* Link() const { return static_cast<COwnerDrawButton*>(widget()); }
};

// Read-only: the percentage the window shows, 0 to 100.
class CAccessibleProgress : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CAccessibleProgress(COwnerDrawButton* pBar) : QAccessibleWidget(pBar, QAccessible::ProgressBar) {}

    // Exposing the value interface lets clients query current, minimum and maximum.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::fromStdString(FormatMessageArgs<MSG_PROGRESS_VALUE>(Percent()));
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return Percent(); }
    // Writes are ignored, which keeps the value read-only.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    int Percent() const
    {
        // The value comes from the top-level dialog, not the bar itself; a bar in any other window
        // reports 0.
        const auto* pDlg = qobject_cast<const CCryptDlg*>(widget()->window());
        return pDlg ? pDlg->GetProgress() : 0;
    }
};

QAccessibleInterface* OwnerDrawFactory(const QString&, QObject* pObject)
{
    auto* pButton = qobject_cast<COwnerDrawButton*>(pObject);
    if (!pButton)
        return nullptr;
    switch (pButton->GetDlgCtrlID()) {
    case dialog102::IDC_LINK:
    case dialog102::IDC_ABOUT_LINK: return new CAccessibleLink(pButton);
    case dialog102::IDC_PROGRESS: return new CAccessibleProgress(pButton);
    default: return nullptr;  // Qt's own button
    }
}

}  // namespace

void InstallOwnerDrawAccessibility()
{
    // Removing first keeps the factory registered only once when this is called repeatedly.
    QAccessible::removeFactory(OwnerDrawFactory);
    QAccessible::installFactory(OwnerDrawFactory);
}
