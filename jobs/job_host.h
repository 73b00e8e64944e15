#pragma once
#include <string>

#include "jobs/stop_request.h"

enum class MessageIcon { Stop, Exclamation };

// Whoever started a job: the window, the command line, or a test that records
// what the job said. A job calls these on its own thread; the host decides how
// to reach its user from there.
class IJobHost {
public:
    // Shows message nId (its text through LoadMessage); strArgument fills the
    // text's one placeholder when it has one (3006: the source path; 3015 and
    // 3016: the system's reason).
    virtual void ShowMessage(int nId, MessageIcon icon, const std::string& strArgument) = 0;
    virtual std::string GetTitle() = 0;
    virtual void SetTitle(const std::string& strTitle) = 0;
    virtual void SetProgress(int nPercent) = 0;
    // Lets the host handle at most one pending event of the job's thread.
    virtual void PumpOneMessage() = 0;
    // Opens strPath with its default program (the run-after option).
    virtual void OpenWithDefaultProgram(const std::string& strPath) = 0;
    // The request that ends this host's job early, or null when it cannot be stopped.
    virtual const CStopRequest* StopRequest() const { return nullptr; }

protected:
    ~IJobHost() = default;
};
