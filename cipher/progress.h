#pragma once
#include <cstdint>

// Whoever shows a job's progress (the window, the command line, a test).
// The engines only compute the percentage; turning it into a title, a bar
// and a pumped message is the receiver's business.
class IProgressReceiver {
public:
    virtual void OnProgressPercent(int32_t nPercent) = 0;

protected:
    ~IProgressReceiver() = default;
};

// Progress fields a job hands to a method-0 or method-1 engine for one chunk.
struct ProgressState {
    IProgressReceiver* pReceiver = nullptr;  // absent: nothing is reported
    int64_t nTotal = 0;                      // bytes of the whole job
    int64_t nDone = 0;                       // bytes of the job before this chunk
    int64_t nStep = 1;                       // reporting step, at least 1
    int32_t nLastPercent = -1;               // -1 for a new engine object
};

// Reports the percentage for job position nPosition when the position is a
// multiple of the step and the percentage differs from the last one shown.
void ReportProgress(ProgressState& state, int64_t nPosition);

// The first reporting position (a multiple of the step) at or after nPosition,
// so that byte loops can run uninterrupted up to it instead of dividing per byte.
int64_t NextReportPosition(const ProgressState& state, int64_t nPosition);

// For an engine's byte loop over bytes 0 .. nLength - 1 of this chunk: reports for
// byte nIndex as ReportProgress would, and returns the index of the next byte that
// needs a report (at most nLength). With no receiver it returns nLength at once, so
// the loop runs uninterrupted and pays one remainder per reporting step, not per byte.
int32_t ReportProgressForSegment(ProgressState& state, int32_t nIndex, int32_t nLength);
