#include "jobs/job_error.h"

#include <cstdio>

#include "jobs/file_io.h"
#include "res/message_ids.h"
#include "res/messages.h"

JobFile FileOfMessage(int32_t nMessageId)
{
    switch (nMessageId) {
    case MSG_SOURCE_MISSING:
    case MSG_SOURCE_UNREADABLE:
    case MSG_BAD_ENCRYPTED_SIZE:
    case MSG_SOURCE_NO_STATUS:
    case MSG_TRAILER_MISMATCH:
    case MSG_READ_FAILED:
    case MSG_BAD_PADDING:
    case MSG_NO_TRAILER:
    case MSG_STREAM_SOURCE:
    case MSG_SOURCE_SHRANK:
    case MSG_SOURCE_CHANGED:
    case MSG_SOURCE_SIZE_UNTRUE:
        return JobFile::Source;
    case MSG_DEST_UNCREATABLE:
    case MSG_SAME_FILE:  // the destination is what has to change
    case MSG_WRITE_FAILED:
    case MSG_FIFO_WITHOUT_READER:
    case MSG_DEST_EXISTS:
        return JobFile::Destination;
    default:
        return JobFile::None;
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
    return error.nError != 0 && !MessageGivesReason(error.nMessageId) ? SystemReason(error.nError) : std::string();
}

std::string ErrorFileToAdd(const JobError& error)
{
    return MessageNamesFile(error.nMessageId) ? std::string() : PrintableFileName(error.strPath);
}

namespace {

// Length of the well-formed UTF-8 sequence at nAt (continuation bytes checked), 0 when there is none.
size_t Utf8SequenceLength(const std::string& strText, size_t nAt)
{
    const auto nLead = static_cast<unsigned char>(strText[nAt]);
    size_t nLength = 0;
    if (nLead < 0x80)
        nLength = 1;
    else if (nLead >= 0xC2 && nLead <= 0xDF)
        nLength = 2;
    else if (nLead >= 0xE0 && nLead <= 0xEF)
        nLength = 3;
    else if (nLead >= 0xF0 && nLead <= 0xF4)
        nLength = 4;
    if (nLength == 0 || nAt + nLength > strText.size())
        return 0;
    for (size_t k = 1; k < nLength; ++k) {
        if ((static_cast<unsigned char>(strText[nAt + k]) & 0xC0) != 0x80)
            return 0;
    }
    return nLength;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F).
bool IsControl(const std::string& strText, size_t nAt, size_t nLength)
{
    const auto nLead = static_cast<unsigned char>(strText[nAt]);
    if (nLength == 1)
        return nLead < 0x20 || nLead == 0x7F;
    return nLength == 2 && nLead == 0xC2 && static_cast<unsigned char>(strText[nAt + 1]) < 0xA0;
}

void AppendEscape(std::string& strOut, unsigned char nByte)
{
    switch (nByte) {
    case '\n': strOut += "\\n"; return;
    case '\r': strOut += "\\r"; return;
    case '\t': strOut += "\\t"; return;
    case '\\': strOut += "\\\\"; return;
    default: break;
    }
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\x%02X", nByte);
    strOut += szEscape;
}

} // namespace

std::string PrintableFileName(const std::string& strPath)
{
    std::string strOut;
    strOut.reserve(strPath.size());
    for (size_t nAt = 0; nAt < strPath.size();) {
        const size_t nLength = Utf8SequenceLength(strPath, nAt);
        if (nLength == 0 || IsControl(strPath, nAt, nLength) || strPath[nAt] == '\\') {
            // A byte at a time: a C1 control's two bytes, or a byte that starts no sequence.
            const size_t nBytes = nLength == 0 ? 1 : nLength;
            for (size_t k = 0; k < nBytes; ++k)
                AppendEscape(strOut, static_cast<unsigned char>(strPath[nAt + k]));
            nAt += nBytes;
            continue;
        }
        strOut.append(strPath, nAt, nLength);
        nAt += nLength;
    }
    return strOut;
}
