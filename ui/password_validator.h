#pragma once
#include <QValidator>

// Refuses any edit that would make the text longer than a number of bytes in
// UTF-8, so that a field's value always fits where it is going. The text is
// never cut, so never inside a character either.
class CUtf8LimitValidator : public QValidator {
    Q_OBJECT

public:
    CUtf8LimitValidator(qsizetype nMaxBytes, QObject* pParent);

    State validate(QString& strInput, int& nPos) const override;

private:
    qsizetype m_nMaxBytes;
};
