#pragma once
#include <string>

#include <QPointer>

#include "jobs/job_host.h"

class QMessageBox;
class QWidget;

// The text of message nId with strArgument in its placeholder, if it has one.
std::string MessageText(int nId, const std::string& strArgument);

// Shows message nId in a modal box over pParent: the stop icon for refusals
// and failures, the exclamation icon for completion, and only an OK button.
void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// The same with text that can be selected and copied, by mouse and by keyboard.
void ShowSelectableMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// Asks the question of message nId over pParent with Yes and No, No being
// the default (Enter) and Escape's answer. True for Yes. While it is open,
// *ppOpen (when given) points to the box, so that the asker can withdraw the
// question (close it as No) when it no longer applies.
bool AskYesNo(QWidget* pParent, int nId, QPointer<QMessageBox>* ppOpen = nullptr);
