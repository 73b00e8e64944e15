#pragma once
#include <cstdint>

// The message-table ids that the jobs show (texts through LoadMessage).
enum JobMessageId : int32_t {
    MSG_PROGRESS_TITLE = 2015,      // "%d": the percentage done
    MSG_SOURCE_EMPTY = 3004,
    MSG_DEST_EMPTY = 3005,
    MSG_SOURCE_MISSING = 3006,      // "%s": the source path
    MSG_SOURCE_UNREADABLE = 3007,
    MSG_DEST_UNCREATABLE = 3008,
    MSG_JOB_DONE = 3009,
    MSG_BAD_ENCRYPTED_SIZE = 3010,
    MSG_SAME_FILE = 3011,
    MSG_SOURCE_NO_STATUS = 3012,
    MSG_PASSWORD_TOO_LONG = 3013,
    MSG_TRAILER_MISMATCH = 3014,
    MSG_READ_FAILED = 3015,         // "%s": the system's reason
    MSG_WRITE_FAILED = 3016,        // "%s": the system's reason
    MSG_BAD_PADDING = 3017,
    MSG_NO_TRAILER = 3018,
    MSG_DECRYPT_ANYWAY = 3019,      // the question after 3014 or 3018 where the host asks
    MSG_STREAM_SOURCE = 3020,       // a source of unknown length for a job that needs it
    MSG_JOB_BROKE_OFF = 3021,       // an exception broke off the job (memory exhausted, say)
    MSG_SOURCE_SHRANK = 3022,
    MSG_SOURCE_CHANGED = 3023,
    MSG_SOURCE_SIZE_UNTRUE = 3024,
    MSG_FIFO_WITHOUT_READER = 3025,
    MSG_PASSWORD_UNENCODABLE = 3031,  // the chosen password encoding lacks one of its characters
    MSG_PASSWORD_CODE_PAGE = 3032,    // "%s": the code page the file's password was found in
    MSG_DEST_EXISTS = 3040,         // a destination the job was told to keep
};
