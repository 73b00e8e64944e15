#pragma once
#include <string>

#include "jobs/job_host.h"

class QWidget;

// The text of message nId with strArgument in its placeholder, if it has one.
std::string MessageText(int nId, const std::string& strArgument);

// Shows message nId in a modal box over pParent: the stop icon for refusals
// and failures, the exclamation icon for completion, and only an OK button.
void ShowMessageBox(QWidget* pParent, int nId, MessageIcon icon, const std::string& strArgument);

// A refusal or failure: the message, and on a second line the file and the
// system's reason (what the message itself does not say already).
std::string ErrorBoxText(const JobError& error);
void ShowErrorBox(QWidget* pParent, const JobError& error);

// A refusal that the user may overrule (3014, 3018): the error, then the question
// "Decrypt it anyway?" with Yes and No, No the default (also for Escape).
// True when the user chose Yes.
bool AskToDecryptAnywayBox(QWidget* pParent, const JobError& refusal);
