#pragma once
#include <QValidator>

// Refuses any edit that would make the password longer than a trailer can
// record: 255 bytes in UTF-8, or in one of the old code pages, in which a file
// from the old platform may record it in fewer bytes (one per Cyrillic letter,
// two per Japanese character). The text is never cut, so never inside a
// character either.
class CPasswordValidator : public QValidator {
    Q_OBJECT

public:
    explicit CPasswordValidator(QObject* pParent);

    State validate(QString& strInput, int& nPos) const override;
};
