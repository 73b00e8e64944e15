#pragma once
// The crash model: from the files as they were before a job and the log of its
// calls (CRecordingFileLayer), every disk state that a power cut after each call
// may leave, each checked against what a job promises.
//
// The disk: what was synced stays. Bytes written to a file and not yet covered
// by a FileSync of that file may be lost, wholly or leaving any prefix of them.
// A name made, renamed or removed in a folder is on disk only once that folder
// was synced; until then any subset of those changes may have reached it, each
// one whole (a rename is the old state or the new one). A file that never had a
// name leaves nothing. A folder made (MakeFolderAt) is a name in its parent like
// any other: until that parent is synced it may be missing, and all that it
// holds with it. An interrupt after a call leaves the files as the calls left
// them, less the names registered for its handler to remove.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "testkit/bytes.h"
#include "testkit/recording_file_layer.h"

// The regular files of a folder tree, by folder (its absolute path) and name; a
// folder without files is there with none.
using FolderTree = std::map<std::string, std::map<std::string, Bytes>>;

// The files under strRoot now.
FolderTree ReadFolderTree(const std::string& strRoot);

// What a job promises about the files it was given.
struct CrashPromises {
    // The outputs a job may write (absolute paths): each holds, in every state, the
    // earlier file whole, or none when there was none, or the new file whole.
    std::set<std::string> destinations;
    // Destinations that keep the earlier file: never replaced.
    std::set<std::string> kept;
    // Folders the job may make (absolute paths). A name in a folder that the
    // job made is on disk only while the folder's own name is, in its parent.
    std::set<std::string> folders;
    // A temporary name (".NAME.….zelta-part") may be left: the file system has no
    // unnamed files and the output had a name of its own from the start.
    bool bNamedTemporaries = false;
    // The output goes to a descriptor: the job says it is done only once all of it
    // was handed over.
    bool bStreamOutput = false;
};

struct CrashModelResult {
    long long nStates = 0;  // disk states checked, over every prefix of the log
    // And the state a signal (SIGINT, SIGTERM, SIGHUP) after each call leaves:
    // the files as the calls left them, less what the handler removes.
    long long nInterruptStates = 0;
    // States where an output that replaces a file had its own temporary name
    // between its naming and its rename: no call puts an unnamed file over an
    // existing name in one step.
    long long nReplacementNameStates = 0;
    long long nBrokenPromises = 0;      // over every state
    std::vector<std::string> findings;  // the first broken promises, each with the call it followed
    FolderTree live;                    // the files as the calls left them, to hold against the real ones
};

CrashModelResult CheckEveryCrash(const FolderTree& before, const std::vector<RecordedCall>& log,
                                 const CrashPromises& promises);
