/*
 * Mounts a small file system for one test inside a private mount namespace of the calling thread.
 * The constructor keeps a descriptor of the thread's current namespace, unshares, and makes every
 * mount private. It then mounts a tmpfs or ramfs straight on the folder, or formats an image file
 * and mounts it through a loop device. The destructor detaches the mount and puts the thread back
 * into the kept namespace. Fill writes until ENOSPC and then shortens its file to leave a chosen
 * room free.
 */
#include "tests/support/SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

SmallDisk::SmallDisk(std::size_t bytes, TKind kind) {
    // The old namespace is opened before unsharing, since the destructor needs it to go back; if
    // this fails, nothing is mounted.
    oldNamespace = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (oldNamespace < 0 || ::unshare(CLONE_NEWNS) != 0) return;
    // Nothing mounted here reaches the namespace the thread came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (kind == TKind::Ext2 || kind == TKind::Ext3 || kind == TKind::Ext4) {
        mounted = MountImage(bytes, kind == TKind::Ext2 ? "ext2" : kind == TKind::Ext3 ? "ext3" : "ext4");
        return;
    }
    const char* type = kind == TKind::Ramfs ? "ramfs" : "tmpfs";
    // A ramfs takes no size option; a tmpfs of 65536 bytes gets "size=65536".
    const std::string options = kind == TKind::Ramfs ? "" : "size=" + std::to_string(bytes);
    mounted = ::mount(type, QFile::encodeName(folder.path()).constData(), type, MS_NOSUID | MS_NODEV,
                      options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // The loop device goes with the mount (autoclear).
    if (mounted) ::umount2(QFile::encodeName(folder.path()).constData(), MNT_DETACH);
    if (oldNamespace < 0) return;
    ::setns(oldNamespace, CLONE_NEWNS);
    ::close(oldNamespace);
}

bool SmallDisk::MountImage(std::size_t bytes, const char* type) {
    const QString image = imageFolder.filePath(QStringLiteral("disk.") + QLatin1String(type));
    QFile file(image);
    // The image file's length is the disk's size.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(bytes))) return false;
    file.close();
    const QString tool = QStringLiteral("mkfs.") + QLatin1String(type);
    QString mkfs = QStandardPaths::findExecutable(tool);
    // Looks in the sbin folders when they are not on PATH.
    if (mkfs.isEmpty()) mkfs = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
    // Blocks of 1 KB, none kept for root: the disk's room as the test counts it.
    if (mkfs.isEmpty() || QProcess::execute(mkfs, {"-q", "-F", "-b", "1024", "-m", "0", image}) != 0)
        return false;
    const int imageFd = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    bool done = false;
    // Another process may take the free device first.
    for (int attempt = 0; attempt < 16 && imageFd >= 0 && control >= 0; ++attempt) {
        // Gives the number of a free device, for example 3 for /dev/loop3, or a negative value
        // when there is none.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        const std::string device = "/dev/loop" + std::to_string(number);
        const int loop = number < 0 ? -1 : ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        if (loop < 0) break;
        loop_config config{};
        config.fd = unsigned(imageFd);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        // errno is taken before close can change it.
        const int refused = ::ioctl(loop, LOOP_CONFIGURE, &config) == 0 ? 0 : errno;
        if (refused == 0)
            done = ::mount(device.c_str(), QFile::encodeName(folder.path()).constData(), type,
                           MS_NOSUID | MS_NODEV, nullptr) == 0;
        ::close(loop);
        // EBUSY means another process took the device between the free-device query and the
        // configure call, so the loop tries again, up to 16 times; any other result ends it.
        if (refused != EBUSY) break;
    }
    if (control >= 0) ::close(control);
    if (imageFd >= 0) ::close(imageFd);
    return done;
}

bool SmallDisk::Fill(const QString& name, std::size_t room) const {
    const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    ssize_t n = 0;
    while ((n = ::write(fd, block.data(), block.size())) > 0) {
    }
    // The fsync makes the written blocks count before free space is measured.
    bool full = n < 0 && errno == ENOSPC && ::fsync(fd) == 0;
    // A full disk may still count a few blocks free that no file gets.
    struct statvfs disk {};
    struct stat filled {};
    full = full && ::fstatvfs(fd, &disk) == 0 && ::fstat(fd, &filled) == 0;
    // Free space is free blocks times fragment size. For room 8192 and 2048 left, the file is cut
    // by 6144 bytes, but only if it holds that many.
    const off_t left = off_t(disk.f_bfree * disk.f_frsize);
    if (full && off_t(room) > left)
        full = off_t(room) - left <= filled.st_size &&
               ::ftruncate(fd, filled.st_size - (off_t(room) - left)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return full;
}

} // namespace testsupport
