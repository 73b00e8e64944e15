#include "ui/utf8_limit_validator.h"

CUtf8LimitValidator::CUtf8LimitValidator(qsizetype nMaxBytes, QObject* pParent)
    : QValidator(pParent), m_nMaxBytes(nMaxBytes)
{
}

QValidator::State CUtf8LimitValidator::validate(QString& strInput, int&) const
{
    // Refused rather than cut: a password shortened behind the user's back
    // would encrypt with a key that nobody typed.
    return strInput.toUtf8().size() <= m_nMaxBytes ? Acceptable : Invalid;
}
