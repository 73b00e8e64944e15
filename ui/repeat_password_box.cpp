#include "ui/repeat_password_box.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string_view>

#include "base/secure_wipe.h"
#include "res/message_ids.h"
#include "res/messages.h"
#include "ui/password_validator.h"

CRepeatPasswordBox::CRepeatPasswordBox(QWidget* pParent) : QDialog(pParent), m_pEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("repeatPasswordBox"));
    // Titled like every message box of the program.
    setWindowTitle(QString::fromStdString(LoadMessage(MSG_TITLE)));
    m_pEdit->setObjectName(QStringLiteral("repeatPasswordEdit"));
    m_pEdit->setEchoMode(QLineEdit::Password);
    // As the window's password field: left to right in every language.
    m_pEdit->setLayoutDirection(Qt::LeftToRight);
    // The window's field takes no more than this either: a longer repeat could never match.
    m_pEdit->setValidator(new CPasswordValidator(m_pEdit));
    auto* pLabel = new QLabel(QString::fromStdString(LoadMessage(MSG_REPEAT_PASSWORD_LABEL)), this);
    pLabel->setTextFormat(Qt::PlainText);
    // Names the field for a screen reader, and its Alt key leads there.
    pLabel->setBuddy(m_pEdit);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pEdit);
    pLayout->addWidget(pButtons);
    // As small as its contents allow, and wide enough for a long password.
    m_pEdit->setMinimumWidth(m_pEdit->fontMetrics().averageCharWidth() * 36);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CRepeatPasswordBox::TakeMatches(const std::string& strPassword)
{
    QByteArray repeated = m_pEdit->text().toUtf8();
    m_pEdit->clear();
    const bool bSame = std::string_view(repeated.constData(), static_cast<size_t>(repeated.size())) == strPassword;
    SecureWipe(repeated.data(), static_cast<size_t>(repeated.size()));
    return bSame;
}

RepeatAnswer AskToRepeatPassword(QWidget* pParent, const std::string& strPassword)
{
    CRepeatPasswordBox box(pParent);
    if (box.exec() != QDialog::Accepted)
        return RepeatAnswer::Cancelled;
    return box.TakeMatches(strPassword) ? RepeatAnswer::Same : RepeatAnswer::Differs;
}
