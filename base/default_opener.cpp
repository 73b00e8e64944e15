#include "base/default_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace {

// xdg-open takes an argument that starts with '-' for an option.
std::string AsOperand(const std::string& strPath)
{
    return !strPath.empty() && strPath.front() == '-' ? "./" + strPath : strPath;
}

}  // namespace

int StartDefaultOpener(const std::string& strPath)
{
    std::string strProgram = "xdg-open";
    std::string strOperand = AsOperand(strPath);
    char* apszArguments[] = {strProgram.data(), strOperand.data(), nullptr};
    pid_t nChild = 0;
    const int nError = posix_spawnp(&nChild, strProgram.c_str(), nullptr, nullptr, apszArguments, environ);
    if (nError != 0)
        return nError;
    // Openers may stay until the program they started ends; nobody waits for that.
    std::thread([nChild] {
        int nStatus = 0;
        waitpid(nChild, &nStatus, 0);
    }).detach();
    return 0;
}
