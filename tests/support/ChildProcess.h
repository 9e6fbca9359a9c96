#pragma once

#include <QProcess>
#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

// The processes a test or a benchmark starts. Each ends with the program that started it,
// however that ends (a failed assertion, a crash, a sanitizer's halt, a kill from ctest's time-out),
// and none holds that program's output: ctest reads a test's output until every process holding
// it has closed it, so a child left behind with it keeps the run waiting for ever.
namespace testsupport {

struct TChildSetup {
    // The signal the child gets when the program that started it ends.
    int endSignal = SIGKILL;
    // The file that takes the child's output (created anew); /dev/null when empty.
    std::string outputFile = {};
    // Or a descriptor that takes it, when not -1.
    int outputFd = -1;
    // Descriptors the child gets as 3, 4, ... in this order.
    std::vector<int> passedFds = {};
};

// Starts the program (looked up in PATH; argv[0] is its name) in a process group of its own;
// -1 with errno set when it cannot. The thread that starts it must run until the child is
// stopped: the kernel signals the child when that thread ends.
pid_t StartChild(const std::vector<std::string>& argv, const TChildSetup& setup = {});

// Ends the child's process group: the signal (none for 0, for a child told otherwise to end),
// then SIGKILL after graceMs; reaps the child and sets pid to -1. Nothing for a pid of 0 or less.
void StopChild(pid_t& pid, int signal = SIGTERM, int graceMs = 3000);

// The same end for a child a QProcess starts: call before its start. Its output stays with the
// QProcess (its pipes or files), unless a channel mode forwards it.
void EndWithTest(QProcess& process, int endSignal = SIGKILL);

// Ends the QProcess's child with its process group, and waits for it.
void StopProcess(QProcess& process, int waitMs = 5000);

} // namespace testsupport
