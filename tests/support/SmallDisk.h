#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>

namespace testsupport {

// A small disk of the test's own: a file system of the given size on a fresh folder, mounted in a
// mount namespace that only the calling thread enters, so nothing else sees it and it is gone with
// the process however the test ends. The thread goes back to its old namespace when the disk goes.
// A tmpfs; an ext2, ext3 or ext4 image on a loop device (ext2 and ext3 reserve no room ahead with
// fallocate, ext4 does); or a ramfs, which has no size and counts no blocks. Needs root (as in CI);
// Mounted() is false without.
class SmallDisk {
public:
    enum class TKind { Tmpfs, Ext2, Ext3, Ext4, Ramfs };

    explicit SmallDisk(std::size_t bytes, TKind kind = TKind::Tmpfs);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }
    QString Path() const { return folder.path(); }
    // Writes a file until the disk is full, then gives back of it what leaves room bytes free;
    // true when the write then failed with ENOSPC.
    bool Fill(const QString& name, std::size_t room = 0) const;

private:
    bool MountImage(std::size_t bytes, const char* type);

    QTemporaryDir folder;
    QTemporaryDir imageFolder;
    int oldNamespace = -1;
    bool mounted = false;
};

} // namespace testsupport
