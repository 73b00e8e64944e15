#pragma once
#include <string>

#include "jobs/job_host.h"

class QWidget;

// The text of message nId with strArgument in its placeholder, if it has one.
std::string MessageText(int nId, const std::string& strArgument);

// Shows message nId in a modal box over pParent: the stop icon for refusals
// and failures, the exclamation icon for completion, and only an OK button.
void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// The same with text that can be selected and copied, by mouse and by keyboard.
void ShowSelectableMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// Asks the question of message nId over pParent with Yes and No, No being
// the default (Enter) and Escape's answer. True for Yes.
bool AskYesNo(QWidget* pParent, int nId);
