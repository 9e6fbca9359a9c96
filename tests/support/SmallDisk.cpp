#include "tests/support/SmallDisk.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

SmallDisk::SmallDisk(std::size_t bytes) {
    oldNamespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (oldNamespace < 0 || ::unshare(CLONE_NEWNS) != 0) return;
    // Nothing mounted here reaches the namespace the thread came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    const std::string options = "size=" + std::to_string(bytes);
    mounted = ::mount("tmpfs", QFile::encodeName(folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                      options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted) ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    if (oldNamespace < 0) return;
    ::setns(oldNamespace, CLONE_NEWNS);
    ::close(oldNamespace);
}

bool SmallDisk::Fill(const QString& name) const {
    const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    ssize_t n = 0;
    while ((n = ::write(fd, block.data(), block.size())) > 0) {
    }
    const bool full = n < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace testsupport
