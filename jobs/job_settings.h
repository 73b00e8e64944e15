#pragma once
#include <cstdint>
#include <string>

#include "format/cipher_settings.h"

class CDestinationGroup;

// Which way a job runs: encrypting appends a trailer to the output,
// decrypting takes the source's trailer off.
enum class Direction { Encrypt, Decrypt };

// A job's settings, copied when the job starts so that nothing done to the
// window afterwards reaches a running job.
struct JobSettings {
    std::string strSource;
    std::string strDest;
    std::string strPassword;  // as the user gave it
    // The iconv name of the encoding the password's characters are written in
    // before they key the job; empty: its bytes as given.
    std::string strPasswordEncoding;
    TypeIndex type;  // 0..14: "Type 1".."Type 15"
    Method method = Method::BlockKeystream;
    Direction direction = Direction::Encrypt;
    bool bRunAfter = false;      // once done, open the output with its default program
    bool bForce = false;         // decrypt even when the trailer records other settings
    bool bKeepExisting = false;  // refuse (MSG_DEST_EXISTS) rather than replace a destination that exists
    // The folder of strDest, open already (a batch's --to-dir, opened once for all
    // its jobs, with OpenDestinationFolder), which the caller keeps open while the
    // job runs: strDest's name is made there, whatever the folder's path stands
    // for meanwhile. -1: the job opens strDest's folder itself.
    int nDestFolder = -1;
    // The folder of strSource, open already (a folder met while walking a tree):
    // strSource's last part is looked up there and, a link, not followed.
    // strSource is then only how messages name it. -1: strSource is a path.
    int nSourceFolder = -1;
    // A batch that puts its outputs in place together: the job writes its
    // output whole, hands it over unsynced and unnamed, and says nothing of its
    // completion, which the batch reports once the output is on disk. Null: the
    // job puts its output in place and says it is done.
    CDestinationGroup* pOutputGroup = nullptr;
};

// The settings a trailer records, taken from settings.
inline KeySettings KeySettingsOf(const JobSettings& settings)
{
    return {settings.strPassword, settings.type, settings.method};
}
