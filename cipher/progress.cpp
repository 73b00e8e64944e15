#include "cipher/progress.h"

#include <algorithm>

namespace {

// The job promises a step of at least 1; a zero step must still not divide by zero.
int64_t EffectiveStep(const ProgressState& state)
{
    return state.nStep < 1 ? 1 : state.nStep;
}

int32_t PercentOf(int64_t nPosition, int64_t nTotal)
{
    const double dPercent = static_cast<double>(nPosition) / static_cast<double>(nTotal) * 100.0 + 0.5;
    // Positions run below the total, so this stays within 0..100; the clamp only keeps a
    // nonsensical position from overflowing the conversion.
    return static_cast<int32_t>(std::clamp(dPercent, -2147483648.0, 2147483647.0));
}

}  // namespace

void ReportProgress(ProgressState& state, int64_t nPosition)
{
    if (state.pReceiver == nullptr || state.nTotal < 1)
        return;
    if (nPosition % EffectiveStep(state) != 0)
        return;
    const int32_t nPercent = PercentOf(nPosition, state.nTotal);
    if (nPercent == state.nLastPercent)
        return;
    state.nLastPercent = nPercent;
    state.pReceiver->OnProgressPercent(nPercent);
}

int64_t NextReportPosition(const ProgressState& state, int64_t nPosition)
{
    const int64_t nStep = EffectiveStep(state);
    const int64_t nRest = nPosition % nStep;
    if (nRest == 0)
        return nPosition;
    // C++ remainders take the sign of the dividend: below zero the multiple above is nPosition - nRest.
    return nRest > 0 ? nPosition + (nStep - nRest) : nPosition - nRest;
}

int32_t ReportProgressForSegment(ProgressState& state, int32_t nIndex, int32_t nLength)
{
    if (state.pReceiver == nullptr)
        return nLength;
    const int64_t nPosition = state.nDone + nIndex;
    ReportProgress(state, nPosition);
    const int64_t nNext = NextReportPosition(state, nPosition + 1);
    return static_cast<int32_t>(std::min<int64_t>(nLength, nNext - state.nDone));
}

void ReportChunkProgress(ProgressState& state, int32_t nLength)
{
    int32_t nIndex = 0;
    while (nIndex < nLength)
        nIndex = ReportProgressForSegment(state, nIndex, nLength);
}
