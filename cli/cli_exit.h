#pragma once

// The command line's exit status.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // refused or failed; the reason is on stderr
constexpr int kExitUsage = 2;   // wrong usage; a one-line hint is on stderr
