#include "ui/dialog_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <algorithm>
#include <climits>

#include "res/dialog_102.h"
#include "ui/dialog_builder.h"
#include "ui/mnemonic.h"
#include "ui/owner_draw_button.h"

namespace {

// Width and height of strText in font, with every fallback font its script needs.
QSize TextSize(const QFontMetrics& metrics, const QString& strText)
{
    const QRect rect = metrics.boundingRect(strText);
    return QSize(metrics.horizontalAdvance(strText), std::max(metrics.height(), rect.height()));
}

QString CaptionOf(const QWidget& control)
{
    if (const auto* pButton = qobject_cast<const QAbstractButton*>(&control))
        return pButton->text();
    if (const auto* pGroup = qobject_cast<const QGroupBox*>(&control))
        return pGroup->title();
    if (const auto* pLabel = qobject_cast<const QLabel*>(&control))
        return pLabel->text();
    return {};
}

// The browse buttons show a picture: their captions give the Alt key and the
// tooltip alone.
bool ShowsCaption(const QWidget& control)
{
    const int nId = control.property("controlId").toInt();
    return nId != dialog102::IDC_BROWSE_SOURCE && nId != dialog102::IDC_BROWSE_DEST;
}

// The width beside the text that the control's own drawing takes.
int CaptionMargin(const QWidget& control, const QFontMetrics& metrics)
{
    const QStyle* pStyle = control.style();
    if (qobject_cast<const QCheckBox*>(&control))
        return pStyle->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &control) +
               pStyle->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &control) + 2;
    if (qobject_cast<const QRadioButton*>(&control))
        return pStyle->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &control) +
               pStyle->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &control) + 2;
    if (qobject_cast<const QPushButton*>(&control))
        return 2 * (pStyle->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control) +
                    pStyle->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control));
    if (qobject_cast<const QGroupBox*>(&control))
        // The frame's corner before the title and a little of its line after.
        return 2 * metrics.averageCharWidth();
    return 0;
}

MeasuredText MeasureCaption(const QWidget& control, const QString& strCaption)
{
    // The links are drawn in the dialog's font, the others in their own.
    const bool bOwnerDrawn = qobject_cast<const COwnerDrawButton*>(&control) != nullptr;
    const QFontMetrics metrics(bOwnerDrawn ? control.parentWidget()->font() : control.font());
    MeasuredText measured;
    measured.strControl = control.objectName();
    measured.strText = WithoutMnemonic(strCaption);
    measured.nMessageId = control.property(kCaptionMessageProperty).toInt();
    measured.needed = TextSize(metrics, measured.strText) + QSize(CaptionMargin(control, metrics), 0);
    measured.room = control.size();
    // A group's title stands on its frame line: only its length can be cut.
    if (qobject_cast<const QGroupBox*>(&control))
        measured.room.setHeight(measured.needed.height());
    return measured;
}

// A tooltip wraps between words within the screen's width, and a word no
// wider than that is never cut.
MeasuredText MeasureToolTip(const QWidget& control, const QString& strTip, int nScreenWidth)
{
    const QFontMetrics metrics(QToolTip::font());
    const QString strPlain =
        Qt::mightBeRichText(strTip) ? QTextDocumentFragment::fromHtml(strTip).toPlainText() : strTip;
    const QStringList pieces = Qt::mightBeRichText(strTip)
                                   ? strPlain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                   : QStringList{strPlain};
    MeasuredText measured;
    measured.strControl = control.objectName();
    measured.strText = strPlain;
    measured.bToolTip = true;
    measured.nMessageId = control.property(kToolTipMessageProperty).toInt();
    for (const QString& strPiece : pieces)
        measured.needed = measured.needed.expandedTo(TextSize(metrics, strPiece));
    measured.room = QSize(nScreenWidth, measured.needed.height());
    return measured;
}

QSize FreeScreenArea(const QWidget& dialog)
{
    const QScreen* pScreen = dialog.screen();
    if (!pScreen)
        return QSize(INT_MAX, INT_MAX);
    const int nTitleBar = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return pScreen->availableGeometry().size() - QSize(0, nTitleBar);
}

bool AllFit(const QWidget& dialog, bool (MeasuredText::*fits)() const)
{
    for (const MeasuredText& measured : MeasureDialogTexts(dialog)) {
        if (!measured.bToolTip && !(measured.*fits)())
            return false;
    }
    return true;
}

// Stretches one direction (dScale) in small steps until the captions fit
// that way or the next step would leave the screen.
void Stretch(QWidget& dialog, double DialogLayout::*dScale, bool (MeasuredText::*fits)() const)
{
    constexpr double kStep = 0.05;
    constexpr int kMostSteps = 100;
    const QSize free = FreeScreenArea(dialog);
    DialogLayout layout = LayoutOf(dialog);
    for (int nStep = 0; nStep < kMostSteps && !AllFit(dialog, fits); ++nStep) {
        DialogLayout next = layout;
        next.*dScale += kStep;
        LayOutDialogControls(dialog, next);
        if (dialog.width() > free.width() || dialog.height() > free.height()) {
            LayOutDialogControls(dialog, layout);
            return;
        }
        layout = next;
    }
}

}  // namespace

std::vector<MeasuredText> MeasureDialogTexts(const QWidget& dialog)
{
    std::vector<MeasuredText> texts;
    const int nScreenWidth = dialog.screen() ? dialog.screen()->availableGeometry().width() : INT_MAX;
    for (const dialog102::ControlTemplate& control : dialog102::kControls) {
        const auto* pControl =
            dialog.findChild<const QWidget*>(QString::fromLatin1(control.pszObjectName), Qt::FindDirectChildrenOnly);
        if (!pControl)
            continue;
        if (const QString strCaption = CaptionOf(*pControl); !strCaption.isEmpty() && ShowsCaption(*pControl))
            texts.push_back(MeasureCaption(*pControl, strCaption));
        if (const QString strTip = pControl->toolTip(); !strTip.isEmpty())
            texts.push_back(MeasureToolTip(*pControl, strTip, nScreenWidth));
    }
    return texts;
}

void FitDialogToTexts(QWidget& dialog)
{
    Stretch(dialog, &DialogLayout::dScaleX, &MeasuredText::FitsAcross);
    Stretch(dialog, &DialogLayout::dScaleY, &MeasuredText::FitsDown);
}
