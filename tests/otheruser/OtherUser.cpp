#include "persistence/uLineFile.h"
#include "platform/uErrorText.h"
#include "platform/uLangText.h"
#include "tests/support/SystemSetting.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

// What another user of the machine does with files, for tests that run it under that user's ids
// (setpriv), or as root. One command per run:
//   save FILE LINE...  saves the lines as the program saves a project; exit code 0 when saved,
//                      else the reason on standard error and 1
//   hold FILE LINE...  as save, but once the save has begun prints "open" and waits for a line on
//                      standard input before it writes
//   resave FROM FILE STEP
//                      saves the lines of the file FROM to FILE as save does, and stops at the
//                      save's STEP-th step that changes a file (a write, a cut, a reservation or a
//                      removal, counted from 1): a write is done there in part, its first 128 KiB,
//                      as a kill part way leaves it; then it prints "stopped" and waits until its
//                      standard input ends. It prints "saved" when the save was done before; exit
//                      code 3 where the system cannot stop it
//   open FILE          opens the file to read and write and prints what it holds; 0 when it could
//   read FILE          the same, opened to read only
//   setting NAME VALUE holds the system setting NAME at VALUE as a test does (SystemSetting.h):
//                      prints "held" once it does, or "refused", and sets it back once its
//                      standard input ends
//   watch FOLDER       prints "ready" once it watches the folder, then tries to open every file
//                      that appears in it (made or moved there) until its standard input ends,
//                      and prints "seen N opened M"

namespace {

int Save(const char* file, int count, char** lines, bool hold) {
    TLineWriter writer;
    bool saved = writer.Open(file);
    if (hold) {
        std::printf("open\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 1;
    }
    for (int i = 0; i < count; ++i)
        writer.WriteLine(lines[i]);
    saved = writer.Close() && saved;
    if (!saved) std::fprintf(stderr, "%s\n", ErrorCodeText(writer.Error()).Utf8().c_str());
    return saved ? 0 : 1;
}

// Makes every step of the calling thread that changes a file (a write, a cut, a reservation, a
// removal) wait until the returned descriptor lets it go on; -1 where the system refuses. Threads
// started before change files freely.
int HoldChanges() {
#if defined(__x86_64__)
    constexpr unsigned Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned Arch = AUDIT_ARCH_AARCH64;
#else
    return -1;
#endif
    const std::vector<unsigned> changes = {
        __NR_pwrite64, __NR_ftruncate, __NR_fallocate, __NR_unlinkat,
#ifdef __NR_unlink
        __NR_unlink,
#endif
    };
    const auto count = static_cast<unsigned char>(changes.size());
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 0, static_cast<unsigned char>(count + 1)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (unsigned char i = 0; i < count; ++i)
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, changes[i], static_cast<unsigned char>(count - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Lets every held step go on but the one numbered `stop`: a write there is done in part, its
// first 128 KiB, as a kill part way through it leaves the file; it then prints "stopped" and waits
// until standard input ends.
void StopAtStep(int listener, int stop) {
    constexpr std::size_t Part = 128 << 10;
    for (int step = 1;; ++step) {
        seccomp_notif held{};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &held) != 0) return;
        if (step == stop) {
            const auto& args = held.data.args;
            // The saving thread is of this process: its descriptor and its bytes are this one's.
            if (held.data.nr == __NR_pwrite64)
                ::pwrite(int(args[0]), reinterpret_cast<const char*>(args[1]),
                         std::min<std::size_t>(args[2], Part), off_t(args[3]));
            std::printf("stopped\n");
            std::fflush(stdout);
            char input[256];
            while (::read(STDIN_FILENO, input, sizeof input) > 0) {
            }
        }
        seccomp_notif_resp answer{};
        answer.id = held.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

int Resave(const char* from, const char* file, int stop) {
    TLineReader reader;
    if (!reader.ReadFile(from)) {
        std::fprintf(stderr, "cannot read %s\n", from);
        return 1;
    }
    std::promise<int> listening;
    std::thread releaser([taken = listening.get_future(), stop]() mutable {
        const int listener = taken.get();
        if (listener >= 0) StopAtStep(listener, stop);
    });
    const int listener = HoldChanges();
    listening.set_value(listener);
    if (listener < 0) {
        std::fprintf(stderr, "cannot hold the save's steps: %s\n", std::strerror(errno));
        releaser.join();
        return 3;
    }
    // Ends with the process: after the save there is nothing more to let go on.
    releaser.detach();
    TLineWriter writer;
    bool saved = writer.Open(file);
    for (std::string line; reader.ReadLine(line);)
        writer.WriteLine(line);
    saved = writer.Close() && saved;
    if (!saved) {
        std::fprintf(stderr, "%s\n", ErrorCodeText(writer.Error()).Utf8().c_str());
        return 1;
    }
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}

int Open(const char* file, int flags) {
    const int fd = ::open(file, flags | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s\n", std::strerror(errno));
        return 1;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        std::fwrite(buffer, 1, std::size_t(n), stdout);
    ::close(fd);
    return 0;
}

int HoldSetting(const char* name, const char* value) {
    const testsupport::SystemSetting setting(name, value);
    std::printf(setting.Changed() ? "held\n" : "refused\n");
    std::fflush(stdout);
    char input[256];
    while (::read(STDIN_FILENO, input, sizeof input) > 0) {
    }
    return setting.Changed() ? 0 : 1;
}

struct TWatch {
    std::string folder;
    int seen = 0;
    int opened = 0;

    // Each file as soon as its event is read: the moment it appears is the moment that counts.
    void Take(const char* events, ssize_t length) {
        for (const char* at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) {
                ++seen;
                const std::string path = folder + "/" + event->name;
                const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++opened;
                    ::close(fd);
                }
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
};

int Watch(const char* folder) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder, IN_CREATE | IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "%s\n", std::strerror(errno));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    TWatch taken{folder};
    alignas(inotify_event) char events[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (bool ending = false; !ending;) {
        pollfd waits[2] = {{watch, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
        char input[256];
        if (waits[1].revents != 0 && ::read(STDIN_FILENO, input, sizeof input) <= 0) ending = true;
        // The events still queued count too.
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            taken.Take(events, n);
    }
    std::printf("seen %d opened %d\n", taken.seen, taken.opened);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "save" || command == "hold") return Save(argv[2], argc - 3, argv + 3, command == "hold");
    if (command == "resave" && argc == 5) return Resave(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "open" && argc == 3) return Open(argv[2], O_RDWR);
    if (command == "read" && argc == 3) return Open(argv[2], O_RDONLY);
    if (command == "setting" && argc == 4) return HoldSetting(argv[2], argv[3]);
    if (command == "watch" && argc == 3) return Watch(argv[2]);
    std::fprintf(
        stderr,
        "usage: save|hold FILE LINE... | resave FROM FILE STEP | open|read FILE | setting NAME VALUE | "
        "watch FOLDER\n");
    return 2;
}
