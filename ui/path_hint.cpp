#include "ui/path_hint.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>

#include "base/printable_name.h"
#include "res/message_ids.h"
#include "res/messages.h"

namespace {

QString HintShowing(const QString& strShownPath)
{
    return QString::fromStdString(FormatMessageArgs<MSG_PATH_HIDDEN_CHARACTERS>(strShownPath.toStdString()));
}

// The path as the job gets it from the field (UTF-8), escaped as messages show it.
QString EscapedPath(const QString& strPath)
{
    return QString::fromStdString(PrintableFileName(strPath.toStdString()));
}

}  // namespace

QString CPathHint::HintText(const QString& strPath)
{
    if (!HasHiddenCharacters(strPath.toStdString()))
        return {};
    return HintShowing(EscapedPath(strPath));
}

void CPathHint::Attach(QLineEdit& edit)
{
    m_pEdit = &edit;
    edit.installEventFilter(this);
    connect(&edit, &QLineEdit::textChanged, this, &CPathHint::OnTextChanged);
    OnTextChanged(edit.text());
}

bool CPathHint::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (m_pLabel && pWatched == m_pEdit && (pEvent->type() == QEvent::Move || pEvent->type() == QEvent::Resize)) {
        PlaceUnderField();
        m_pLabel->setText(FittedText(m_pEdit->text()));
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CPathHint::OnTextChanged(const QString& strPath)
{
    const QString strHint = HintText(strPath);
    // The whole of it for a screen reader on the field.
    m_pEdit->setAccessibleDescription(strHint);
    if (strHint.isEmpty())
        RemoveHint();
    else
        ShowHint(strPath, strHint);
}

void CPathHint::ShowHint(const QString& strPath, const QString& strHint)
{
    if (!m_pLabel) {
        m_pLabel = new QLabel(m_pEdit->parentWidget());
        m_pLabel->setObjectName(m_pEdit->objectName() + QStringLiteral("Hint"));
        // Plain text: a path is never read as markup.
        m_pLabel->setTextFormat(Qt::PlainText);
        // A path reads left to right, as in its field, in every language.
        m_pLabel->setLayoutDirection(Qt::LeftToRight);
        m_pLabel->setFocusPolicy(Qt::NoFocus);
        PlaceUnderField();
    }
    // The whole of it where the line is too short.
    m_pLabel->setToolTip(strHint);
    m_pLabel->setText(FittedText(strPath));
    m_pLabel->show();
}

void CPathHint::RemoveHint()
{
    delete m_pLabel;
    m_pLabel = nullptr;
}

void CPathHint::PlaceUnderField()
{
    const QRect field = m_pEdit->geometry();
    m_pLabel->setGeometry(field.left(), field.bottom() + 1, field.width(), m_pLabel->fontMetrics().height());
}

QString CPathHint::FittedText(const QString& strPath) const
{
    const QFontMetrics metrics(m_pLabel->font());
    const int nRoom = std::max(0, m_pLabel->width() - metrics.horizontalAdvance(HintShowing({})));
    return HintShowing(metrics.elidedText(EscapedPath(strPath), Qt::ElideMiddle, nRoom));
}
