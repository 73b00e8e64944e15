/*
 * Decides, for each message id, which job file it concerns and whether its text already carries
 * the file name or the system's reason. From a JobError it builds a front end's pieces: the filled
 * message text, plus the reason and the file to add only when the text lacks them. It also turns a
 * failed trailer lookup into the error a job reports about its source.
 */
#include "jobs/job_error.h"

#include "files/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"

// Ids not listed map to None, so ErrorFor leaves their path empty.
JobFile FileOfMessage(int32_t nMessageId)
{
    switch (nMessageId) {
    case MSG_SOURCE_MISSING:
    case MSG_SOURCE_UNREADABLE:
    case MSG_BAD_ENCRYPTED_SIZE:
    case MSG_SOURCE_NO_STATUS:
    case MSG_TRAILER_MISMATCH:
    case MSG_TRAILER_TYPE_UNCHOOSABLE:
    case MSG_NOT_REGULAR_FILE:
    case MSG_WRONG_PASSWORD:
    case MSG_READ_FAILED:
    case MSG_BAD_PADDING:
    case MSG_NO_TRAILER:
    case MSG_STREAM_SOURCE:
    case MSG_SOURCE_SHRANK:
    case MSG_SOURCE_CHANGED:
    case MSG_SOURCE_SIZE_UNTRUE: return JobFile::Source;
    case MSG_DEST_UNCREATABLE:
    case MSG_SAME_FILE:  // the destination is what has to change
    case MSG_WRITE_FAILED:
    case MSG_FIFO_WITHOUT_READER:
    case MSG_DEST_PLANTED_STREAM:
    case MSG_DEST_EXISTS: return JobFile::Destination;
    default: return JobFile::None;
    }
}

bool MessageNamesFile(int32_t nMessageId)
{
    return nMessageId == MSG_SOURCE_MISSING;
}

bool MessageGivesReason(int32_t nMessageId)
{
    return nMessageId == MSG_READ_FAILED || nMessageId == MSG_WRITE_FAILED;
}

JobError WithExactMessage(const JobError& error)
{
    JobError exact = error;
    // Clearing the exact id means a second call changes nothing.
    if (error.nExactMessageId != 0) {
        exact.nMessageId = error.nExactMessageId;
        exact.nExactMessageId = 0;
    }
    return exact;
}

std::string ErrorPlaceholderArgument(const JobError& error)
{
    if (MessageNamesFile(error.nMessageId))
        return PrintableFileName(error.strPath);
    if (MessageGivesReason(error.nMessageId))
        return SystemReason(error.nError);
    return {};
}

std::string ErrorMessageText(const JobError& error)
{
    return FormatMessage(error.nMessageId, ErrorPlaceholderArgument(error));
}

std::string ErrorReasonToAdd(const JobError& error)
{
    // MSG_WRITE_FAILED with an errno gives empty, its placeholder already holding the reason;
    // MSG_SOURCE_UNREADABLE with an errno gives SystemReason(nError).
    return error.nError != 0 && !MessageGivesReason(error.nMessageId) ? SystemReason(error.nError) : std::string();
}

std::string ErrorFileToAdd(const JobError& error)
{
    return MessageNamesFile(error.nMessageId) ? std::string() : PrintableFileName(error.strPath);
}

JobError LookupError(const TrailerLookupResult& result, const std::string& strPath)
{
    switch (result.outcome) {
    case TrailerLookup::Missing: return {MSG_SOURCE_MISSING, strPath, 0};
    case TrailerLookup::NotRegularFile: return {MSG_NOT_REGULAR_FILE, strPath, 0};
    case TrailerLookup::ReadFailed: return {MSG_READ_FAILED, strPath, result.nError};
    case TrailerLookup::Unopenable:
    case TrailerLookup::Recognised:
    case TrailerLookup::None: break;
    }
    // Unopenable, and the Recognised and None outcomes, all land here as MSG_SOURCE_UNREADABLE
    // carrying the lookup's nError.
    return {MSG_SOURCE_UNREADABLE, strPath, result.nError};
}
