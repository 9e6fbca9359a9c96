#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstddef>

namespace testsupport {

// A small disk of the test's own: a tmpfs of the given size on a fresh folder, mounted in a mount
// namespace that only the calling thread enters, so nothing else sees it and it is gone with the
// process however the test ends. The thread goes back to its old namespace when the disk goes.
// Needs root (as in CI); Mounted() is false without.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }
    QString Path() const { return folder.path(); }
    // Writes a file until the disk is full; true when the write then failed with ENOSPC.
    bool Fill(const QString& name) const;

private:
    QTemporaryDir folder;
    int oldNamespace = -1;
    bool mounted = false;
};

} // namespace testsupport
