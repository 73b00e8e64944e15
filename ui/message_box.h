#pragma once
#include <QPointer>

#include <string>

#include "jobs/jobs.h"

class QMessageBox;
class QWidget;

// The text of message nId with strArgument in its placeholder, if it has one.
std::string MessageText(int nId, const std::string& strArgument);

// Shows message nId in a modal box over pParent: the stop icon for refusals
// and failures, the exclamation icon for completion, and only an OK button.
void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// The same with text that can be selected and copied, by mouse and by keyboard.
void ShowSelectableMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// A refusal or failure: the message, and on a second line the file and the
// system's reason (what the message itself does not say already).
std::string ErrorBoxText(const JobError& error);
void ShowErrorBox(QWidget* pParent, const JobError& error);

// A refusal that the user may overrule (MSG_TRAILER_MISMATCH,
// MSG_TRAILER_TYPE_UNCHOOSABLE, MSG_NO_TRAILER):
// the error, then the question MSG_DECRYPT_ANYWAY with Yes and No, No the
// default (also for Escape). True when the user chose Yes.
bool AskToDecryptAnywayBox(QWidget* pParent, const JobError& refusal);

// Asks the question of message nId over pParent with Yes and No, No being
// the default (Enter) and Escape's answer. True for Yes. While it is open,
// *ppOpen (when given) points to the box, so that the asker can withdraw the
// question (close it as No) when it no longer applies.
bool AskYesNo(QWidget* pParent, int nId, QPointer<QMessageBox>* ppOpen = nullptr);

// The same question with its text made already (a message with its placeholders
// filled), without the means to withdraw it.
bool AskYesNoText(QWidget* pParent, const std::string& strText);
