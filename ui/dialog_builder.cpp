#include "ui/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVariant>

#include <algorithm>

#include "res/dialog_102.h"
#include "ui/buddy_group_box.h"
#include "ui/dialog_units.h"

using dialog102::ControlKind;
using dialog102::ControlTemplate;

// Where a dialog keeps the stretch its texts made it take.
static constexpr const char* kScaleXProperty = "layoutScaleX";
static constexpr const char* kScaleYProperty = "layoutScaleY";

static QLineEdit* CreateEdit(QWidget& parent, bool bPassword)
{
    auto* pEdit = new QLineEdit(&parent);
    // Paths and passwords read left to right in every language: a mirrored
    // field would show a path's folders, or what is typed, in another order.
    pEdit->setLayoutDirection(Qt::LeftToRight);
    if (bPassword)
        pEdit->setEchoMode(QLineEdit::Password);
    // Fields take no dropped text; the path fields take files (CDropEdit).
    pEdit->setAcceptDrops(false);
    return pEdit;
}

static QComboBox* CreateTypeList(QWidget& parent, int nListHeight)
{
    auto* pCombo = new QComboBox(&parent);
    for (const char* pszType : dialog102::kTypeList)
        pCombo->addItem(QString::fromLatin1(pszType));
    // The template's height is that of the opened list.
    const int nItemHeight = std::max(1, pCombo->fontMetrics().height() + 2);
    pCombo->setMaxVisibleItems(std::max(1, (nListHeight - pCombo->sizeHint().height()) / nItemHeight));
    return pCombo;
}

static QWidget* CreateControl(QWidget& dialog, const ControlTemplate& control, const QRect& rect,
                              const COwnerDrawButton::DrawItemHandler& onDrawItem)
{
    switch (control.kind) {
    case ControlKind::Edit: return CreateEdit(dialog, false);
    case ControlKind::PasswordEdit: return CreateEdit(dialog, true);
    case ControlKind::OwnerDrawButton: return new COwnerDrawButton(control.nId, onDrawItem, &dialog);
    case ControlKind::GroupBox: {
        auto* pGroup = new CBuddyGroupBox(&dialog);
        // A frame drawn around its neighbours, not their container: it must
        // neither catch their clicks nor cover them.
        pGroup->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pGroup;
    }
    case ControlKind::Label: {
        auto* pLabel = new QLabel(&dialog);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return pLabel;
    }
    case ControlKind::ComboBox: return CreateTypeList(dialog, rect.height());
    case ControlKind::CheckBox: return new QCheckBox(&dialog);
    case ControlKind::RadioButton: return new QRadioButton(&dialog);
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* pButton = new QPushButton(&dialog);
        pButton->setDefault(control.kind == ControlKind::DefaultPushButton);
        return pButton;
    }
    case ControlKind::Icon:
        // Decoration, painted by the dialog: a widget would show in the
        // accessibility tree, and screen readers have nothing to say about it.
        return nullptr;
    }
    return nullptr;
}

static Qt::FocusPolicy FocusPolicyOf(const ControlTemplate& control)
{
    switch (control.kind) {
    case ControlKind::GroupBox:
    case ControlKind::Label:
    case ControlKind::Icon: return Qt::NoFocus;
    case ControlKind::RadioButton:
        // Tab enters the group at its checked button, arrows move within it.
        return Qt::StrongFocus;
    default: return (control.nStyle & dialog102::WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus;
    }
}

// Where a label's mnemonic leads: the next control in tab order.
static void SetLabelBuddies(const std::vector<std::pair<const ControlTemplate*, QWidget*>>& created)
{
    for (size_t i = 0; i < created.size(); ++i) {
        auto* pLabel = qobject_cast<QLabel*>(created[i].second);
        if (!pLabel || created[i].first->kind != ControlKind::Label)
            continue;
        for (size_t j = i + 1; j < created.size(); ++j) {
            if (created[j].second->focusPolicy() != Qt::NoFocus) {
                pLabel->setBuddy(created[j].second);
                break;
            }
        }
    }
}

// A group frame's buddy: the first control inside it that takes the focus.
static void SetGroupBuddies(const std::vector<std::pair<const ControlTemplate*, QWidget*>>& created)
{
    for (const auto& [pGroupTemplate, pWidget] : created) {
        auto* pGroup = qobject_cast<CBuddyGroupBox*>(pWidget);
        if (!pGroup)
            continue;
        for (const auto& [pTemplate, pControl] : created) {
            if (pControl->focusPolicy() != Qt::NoFocus && pGroup->geometry().contains(pControl->geometry())) {
                pGroup->SetBuddy(pControl);
                break;
            }
        }
    }
}

// The layout follows the font, so a window too large for the screen's free
// area (a small screen, a large scale) gets a smaller font and keeps its proportions.
static void FitFontToScreen(QWidget& dialog)
{
    const QScreen* pScreen = dialog.screen();
    if (!pScreen)
        return;
    const QSize available = pScreen->availableGeometry().size();
    const int nTitleBar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const auto fits = [&](const QFont& font) {
        const QSize size = MapDialogRect(dialog102::kDialogRect, BaseUnitsOf(font)).size();
        return size.width() <= available.width() && size.height() + nTitleBar <= available.height();
    };
    // Small print on a very small screen rather than controls out of reach.
    constexpr qreal kSmallestPointSize = 1.0;
    QFont font = dialog.font();
    if (font.pointSizeF() <= 0 || fits(font))
        return;
    while (font.pointSizeF() - 0.5 >= kSmallestPointSize && !fits(font))
        font.setPointSizeF(font.pointSizeF() - 0.5);
    dialog.setFont(font);
}

DialogLayout LayoutOf(const QWidget& dialog)
{
    DialogLayout layout;
    if (const QVariant scaleX = dialog.property(kScaleXProperty); scaleX.isValid())
        layout.dScaleX = scaleX.toDouble();
    if (const QVariant scaleY = dialog.property(kScaleYProperty); scaleY.isValid())
        layout.dScaleY = scaleY.toDouble();
    layout.bMirrored = dialog.layoutDirection() == Qt::RightToLeft;
    return layout;
}

void LayOutDialogControls(QWidget& dialog, const DialogLayout& layout)
{
    const DialogBaseUnits units = BaseUnitsOf(dialog.font());
    dialog.setProperty(kScaleXProperty, layout.dScaleX);
    dialog.setProperty(kScaleYProperty, layout.dScaleY);
    dialog.setFixedSize(MapDialogRect(dialog102::kDialogRect, units, layout).size());
    for (const ControlTemplate& control : dialog102::kControls) {
        auto* pControl =
            dialog.findChild<QWidget*>(QString::fromLatin1(control.pszObjectName), Qt::FindDirectChildrenOnly);
        if (!pControl)
            continue;
        QRect rect = MapDialogRect(control.rc, units, layout);
        if (control.kind == ControlKind::ComboBox)
            rect.setHeight(pControl->sizeHint().height());
        pControl->setGeometry(rect);
    }
}

QRect DecorationRect(const QWidget& dialog)
{
    for (const ControlTemplate& control : dialog102::kControls) {
        if (control.kind == ControlKind::Icon)
            return MapDialogRect(control.rc, BaseUnitsOf(dialog.font()), LayoutOf(dialog));
    }
    return {};
}

std::map<int, QWidget*> CreateDialogControls(QWidget& dialog, const COwnerDrawButton::DrawItemHandler& onDrawItem)
{
    FitFontToScreen(dialog);
    const DialogBaseUnits units = BaseUnitsOf(dialog.font());

    std::map<int, QWidget*> controls;
    std::vector<std::pair<const ControlTemplate*, QWidget*>> created;
    QWidget* pPreviousTabStop = nullptr;
    for (const ControlTemplate& control : dialog102::kControls) {
        QWidget* pControl = CreateControl(dialog, control, MapDialogRect(control.rc, units), onDrawItem);
        if (!pControl)
            continue;
        pControl->setObjectName(QString::fromLatin1(control.pszObjectName));
        pControl->setProperty("controlId", control.nId);
        pControl->setFocusPolicy(FocusPolicyOf(control));
        if (control.kind == ControlKind::GroupBox)
            pControl->lower();
        if (pControl->focusPolicy() != Qt::NoFocus) {
            if (pPreviousTabStop)
                QWidget::setTabOrder(pPreviousTabStop, pControl);
            pPreviousTabStop = pControl;
        }
        if (control.nId != dialog102::IDC_STATIC)
            controls[control.nId] = pControl;
        created.emplace_back(&control, pControl);
    }
    // The template's size; a language that needs more room stretches it later.
    LayOutDialogControls(dialog, DialogLayout{1.0, 1.0, dialog.layoutDirection() == Qt::RightToLeft});
    SetLabelBuddies(created);
    SetGroupBuddies(created);
    return controls;
}
