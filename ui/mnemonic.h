#pragma once
#include <QString>

// A caption as read aloud or shown without underline: "&Close" is "Close",
// "A && B" is "A & B", "源文件(&S):" is "源文件:".
QString WithoutMnemonic(const QString& strCaption);
