#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// In the child, before its program runs: a group of its own, and the end signal once the
// starting program ends, which may have happened already.
void EndWithParent(pid_t parent, int endSignal) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, endSignal);
    if (::getppid() != parent) ::_exit(127);
}

// True once the child has ended; it is left unreaped, so that its group's number stays its own.
bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

pid_t StartChild(const std::vector<std::string>& argv, const TChildSetup& setup) {
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    // All the child needs is made here: after the fork only calls that are safe in the child of
    // a program with threads.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* output = setup.outputFile.empty() ? "/dev/null" : setup.outputFile.c_str();
    constexpr int MostPassed = 8;
    const int passed = int(setup.passedFds.size());
    if (passed > MostPassed) {
        errno = EINVAL;
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;

    EndWithParent(parent, setup.endSignal);
    // The passed descriptors are first moved out of the way of their new numbers.
    int moved[MostPassed];
    for (int i = 0; i < passed; ++i)
        moved[i] = ::fcntl(setup.passedFds[std::size_t(i)], F_DUPFD_CLOEXEC, 3 + passed);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = setup.outputFd >= 0 ? ::fcntl(setup.outputFd, F_DUPFD_CLOEXEC, 3 + passed)
                                        : ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    for (int i = 0; i < passed; ++i)
        ::dup2(moved[i], 3 + i);
    // Nothing else of the test's goes along, its pipes least of all.
    ::close_range(unsigned(3 + passed), ~0u, 0);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void StopChild(pid_t& pid, int signal, int graceMs) {
    if (pid <= 0) return;
    ::kill(-pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (!Ended(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // What is left of the group, the child too should it still run.
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

void EndWithTest(QProcess& process, int endSignal) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, endSignal] { EndWithParent(parent, endSignal); });
}

void StopProcess(QProcess& process, int waitMs) {
    if (process.state() == QProcess::NotRunning) return;
    if (const auto pid = pid_t(process.processId()); pid > 0) ::kill(-pid, SIGKILL);
    process.kill();
    process.waitForFinished(waitMs);
}

} // namespace testsupport
