#pragma once

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT first remove the partial outputs that
// jobs have on disk under a name and give the folders a batch is filling their
// own permission bits (files/folder_modes.h), then end the process by that same signal, as
// it would have ended without a handler (the shell sees the usual status). A
// signal that was ignored when the program started (nohup) stays ignored.
// SIGXFSZ is caught and does nothing, so that a write past the file size limit
// fails (EFBIG) and the job says so, instead of the process dying mid-job.
// For the programs' start-up: it changes the whole process's signal handling.
void InstallInterruptCleanup();
