#include "persistence/uLineFile.h"
#include "platform/uErrorText.h"
#include "platform/uLangText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

// What another user of the machine does with files, for tests that run it under that user's ids
// (setpriv). One command per run:
//   save FILE LINE...  saves the lines as the program saves a project; exit code 0 when saved,
//                      else the reason on standard error and 1
//   hold FILE LINE...  as save, but once the save has begun prints "open" and waits for a line on
//                      standard input before it writes
//   open FILE          opens the file to read and write and prints what it holds; 0 when it could
//   read FILE          the same, opened to read only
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
    if (command == "open" && argc == 3) return Open(argv[2], O_RDWR);
    if (command == "read" && argc == 3) return Open(argv[2], O_RDONLY);
    if (command == "watch" && argc == 3) return Watch(argv[2]);
    std::fprintf(stderr, "usage: save|hold FILE LINE... | open|read FILE | watch FOLDER\n");
    return 2;
}
