#pragma once
#include <cstdint>
#include <string>

#include "base/printable_name.h"
#include "format/trailer_lookup.h"

// Why a job was refused or failed: the message, the file it concerns and the
// system's reason. The job fills it in; each front end lays it out its own way
// (a line on stderr, a box with a second line).
struct JobError {
    int32_t nMessageId = 0;
    std::string strPath;  // the file as the user named it; empty when the message concerns none
    int nError = 0;       // the system's errno; 0 when there is none
    // A message that says more exactly what is wrong, for a front end that shows
    // it instead (MSG_WRONG_PASSWORD for a MSG_TRAILER_MISMATCH where only the
    // password can differ); 0 when there is none.
    int32_t nExactMessageId = 0;
};

// error with its exact message in place of its message, when it has one.
JobError WithExactMessage(const JobError& error);

// Why a trailer could not be looked up, as a job would say it about its source
// strPath. Only for the outcomes Missing, NotRegularFile, Unopenable and ReadFailed.
JobError LookupError(const TrailerLookupResult& result, const std::string& strPath);

// Which of the job's two files a message is about.
enum class JobFile { None, Source, Destination };
JobFile FileOfMessage(int32_t nMessageId);

// Whether the message's own text holds the file (MSG_SOURCE_MISSING) or the
// system's reason (MSG_READ_FAILED, MSG_WRITE_FAILED) in its placeholder, so that
// a front end does not repeat it.
bool MessageNamesFile(int32_t nMessageId);
bool MessageGivesReason(int32_t nMessageId);

// What fills the message's placeholder (the file or the reason), empty when it has none.
std::string ErrorPlaceholderArgument(const JobError& error);

// The message's text, its placeholder filled.
std::string ErrorMessageText(const JobError& error);

// The system's reason when there is one and the text does not give it, else empty.
std::string ErrorReasonToAdd(const JobError& error);

// The file, fit to be shown, when there is one and the text does not name it, else empty.
std::string ErrorFileToAdd(const JobError& error);
