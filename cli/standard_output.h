#pragma once
#include <string>

// strText and a line end on stdout.
void PrintLine(const std::string& strText);

// Ends the output of a command that writes to stdout (help, version, info):
// when what it wrote did not all reach stdout (a full disk, /dev/full, a
// closed pipe), says so with the reason and returns the failure status;
// otherwise returns nExit.
int FinishStandardOutput(int nExit);
