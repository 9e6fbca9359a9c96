#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>

namespace testsupport {

// A small disk of the test's own: a file system of the given size on a fresh folder, mounted in a
// mount namespace that only the calling thread enters, so nothing else sees it and it is gone with
// the process however the test ends. The thread goes back to its old namespace when the disk goes.
// A tmpfs, or an ext2 image on a loop device: a file system that reserves no room ahead
// (fallocate), as ext2 and ext3 do not. Needs root (as in CI); Mounted() is false without.
class SmallDisk {
public:
    enum class TKind { Tmpfs, Ext2 };

    explicit SmallDisk(std::size_t bytes, TKind kind = TKind::Tmpfs);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }
    QString Path() const { return folder.path(); }
    // Writes a file until the disk is full, then gives back room bytes of it; true when the write
    // then failed with ENOSPC.
    bool Fill(const QString& name, std::size_t room = 0) const;

private:
    bool MountExt2(std::size_t bytes);

    QTemporaryDir folder;
    QTemporaryDir imageFolder;
    int oldNamespace = -1;
    bool mounted = false;
};

} // namespace testsupport
