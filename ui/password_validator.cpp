#include "ui/password_validator.h"

#include <string>

#include "base/secure_wipe.h"
#include "format/recorded_password.h"
#include "format/trailer.h"

CPasswordValidator::CPasswordValidator(QObject* pParent) : QValidator(pParent)
{
}

QValidator::State CPasswordValidator::validate(QString& strInput, int&) const
{
    // Refused rather than cut: a password shortened behind the user's back
    // would encrypt with a key that nobody typed.
    QByteArray utf8 = strInput.toUtf8();
    bool bFits = static_cast<size_t>(utf8.size()) <= kMaxTrailerPassword;
    if (!bFits) {
        std::string strTyped(utf8.constData(), static_cast<size_t>(utf8.size()));
        bFits = ShortestPasswordEncoding(strTyped) <= kMaxTrailerPassword;
        SecureWipe(strTyped);
    }
    SecureWipe(utf8.data(), static_cast<size_t>(utf8.size()));
    return bFits ? Acceptable : Invalid;
}
