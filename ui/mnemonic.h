#pragma once
#include <QString>

// A caption as read aloud or shown without underline: "&Close" is "Close",
// "A && B" is "A & B".
QString WithoutMnemonic(const QString& strCaption);
