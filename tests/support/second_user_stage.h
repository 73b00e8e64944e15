#pragma once
// For a test that runs a program as a second user (nobody, when the test is
// root). The build, and the clone around it, may lie where only their owner can
// enter (a home folder of mode 0700, a folder from mktemp -d): that user could
// neither start the program there nor reach the test's files. The stage is a
// fresh folder anyone may enter, holding copies of the programs and a work
// folder for the test's files; it goes with everything in it at the end. It
// lies in the first of TMPDIR, /tmp and /var/tmp that others may pass through
// and that is not mounted noexec.

#include <string>

#include "tests/support/job_test_support.h"

class CSecondUserStage {
public:
    CSecondUserStage();
    CSecondUserStage(const CSecondUserStage&) = delete;
    CSecondUserStage& operator=(const CSecondUserStage&) = delete;

    // The copy of strProgram to start instead (mode 0755), made on the first call.
    // The programs link only shared libraries of the system, so a copy runs anywhere.
    std::string Program(const std::string& strProgram);
    // The test's files; mode 0755 as the stage, the test narrows or widens it.
    const CTempFolder& Work() const { return m_work; }

private:
    CTempFolder m_stage;
    CTempFolder m_work;
};
