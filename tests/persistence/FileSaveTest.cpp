#include "FileTestSupport.h"
#include "platform/uFileSave.h"
#include "tests/support/Prerequisite.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Saves where the file is written in place or reached through links: a disk that reserves no
// room, a file swapped for another between the start of the save and its write, links that name
// a file not there yet.

namespace {

constexpr std::size_t KB = 1024;

std::string Content(char fill, std::size_t size) {
    std::string text;
    while (text.size() < size)
        text += std::string(78, fill) + "\r\n";
    text.resize(size);
    return text;
}

QStringList Entries(const std::string& folder) {
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool IsLinkTo(const std::string& link, const std::string& to) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 && std::string(target, std::size_t(n)) == to;
}

// Free bytes on the disk holding the file.
std::uint64_t FreeRoom(const std::string& path) {
    struct statvfs disk {};
    return ::statvfs(path.c_str(), &disk) == 0 ? std::uint64_t(disk.f_bfree) * disk.f_frsize : 0;
}

// A project with a second link is written in place. On ext2, which cannot reserve room ahead, the
// room it needs is made before an old byte is overwritten: beyond the old file, and in its holes,
// which take room once written. A disk too full for it fails the save with the old file whole
// under both names and the disk's room as it was, counting what the old file occupies, not its
// length: a hard-linked file of 200 KB text around a hole of 2 MB saved with 2.3 MB on a disk with
// 300 KB free keeps its text. A shorter content needs no new room. On ext4, which reserves what
// room it finds before it fails, the save gives back what it reserved: in the old file's holes
// too.
TEST(FileSaveTest, AFullDiskThatReservesNoRoomLeavesAFileWrittenInPlaceWhole) {
    using TKind = testsupport::SmallDisk::TKind;
    const struct {
        const char* what;
        TKind kind;
        std::size_t oldSize;
        std::size_t hole; // bytes left unwritten in the middle of the old file
        std::size_t newSize;
        std::size_t room; // free on the disk
        bool saved;
    } cases[] = {
        {"300 KB over 100 KB with 100 KB free", TKind::Ext2, 100 * KB, 0, 300 * KB, 100 * KB, false},
        {"300 KB over 100 KB with 250 KB free", TKind::Ext2, 100 * KB, 0, 300 * KB, 250 * KB, true},
        {"50 KB over 100 KB on a full disk", TKind::Ext2, 100 * KB, 0, 50 * KB, 0, true},
        {"100 KB over 100 KB with a hole of 64 KB on a full disk", TKind::Ext2, 100 * KB, 64 * KB, 100 * KB,
         0, false},
        {"100 KB over 100 KB with a hole of 64 KB and 100 KB free", TKind::Ext2, 100 * KB, 64 * KB, 100 * KB,
         100 * KB, true},
        {"2.3 MB over 200 KB around a hole of 2 MB with 300 KB free", TKind::Ext2, 2248 * KB, 2048 * KB,
         2355 * KB, 300 * KB, false},
        {"ext4: 600 KB over 600 KB around a hole of 256 KB with 100 KB free", TKind::Ext4, 600 * KB, 256 * KB,
         600 * KB, 100 * KB, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SmallDisk disk(2048 * KB, c.kind);
        if (!disk.Mounted()) PREREQUISITE_MISSING() << "mounting a disk image needs root and a loop device";
        const std::string file = disk.Path().toStdString() + "/plant.visu";
        const std::string other = disk.Path().toStdString() + "/other.visu";
        std::string old = Content('o', c.oldSize);
        const std::size_t head = (c.oldSize - c.hole) / 2;
        const std::size_t tail = head + c.hole;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, old.data(), head, 0), ssize_t(head));
        ASSERT_EQ(::pwrite(fd, old.data() + tail, old.size() - tail, off_t(tail)),
                  ssize_t(old.size() - tail));
        ::close(fd);
        // What the hole reads as.
        std::fill(old.begin() + std::ptrdiff_t(head), old.begin() + std::ptrdiff_t(tail), '\0');
        ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
        ASSERT_TRUE(disk.Fill("filler", c.room));
        const std::uint64_t room = FreeRoom(file);

        const std::string content = Content('n', c.newSize);
        TFileSave save;
        ASSERT_TRUE(save.Open(file));
        EXPECT_EQ(save.Commit(content), c.saved);
        if (c.saved) {
            EXPECT_TRUE(TTempFiles::ReadAll(other) == content);
            continue;
        }
        EXPECT_EQ(save.Error(), ENOSPC);
        EXPECT_TRUE(save.OldFileKept());
        EXPECT_TRUE(TTempFiles::ReadAll(file) == old);
        EXPECT_TRUE(TTempFiles::ReadAll(other) == old);
        EXPECT_EQ(FreeRoom(file), room);
        EXPECT_EQ(Entries(disk.Path().toStdString()),
                  (QStringList{"filler", "lost+found", "other.visu", "plant.visu"}));
    }
}

// A file system that counts no blocks (a ramfs, which has no size) tells nothing of its room: a
// file with a second link written in place there grows as the save needs, rather than the save
// taking the disk for full.
TEST(FileSaveTest, AFileSystemThatCountsNoBlocksIsNotTakenForFull) {
    testsupport::SmallDisk disk(0, testsupport::SmallDisk::TKind::Ramfs);
    if (!disk.Mounted()) PREREQUISITE_MISSING() << "mounting a ramfs needs root";
    const std::string file = disk.Path().toStdString() + "/plant.visu";
    const std::string other = disk.Path().toStdString() + "/other.visu";
    {
        TFileSave save;
        ASSERT_TRUE(save.Open(file) && save.Commit(Content('o', 100 * KB)));
    }
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const std::string content = Content('n', 300 * KB);
    TFileSave save;
    ASSERT_TRUE(save.Open(file));
    EXPECT_TRUE(save.Commit(content)) << save.Error();
    EXPECT_TRUE(TTempFiles::ReadAll(other) == content);
    EXPECT_EQ(Entries(disk.Path().toStdString()), (QStringList{"other.visu", "plant.visu"}));
}

// Between the start of a save and its write another file takes the project's place, put there by
// whoever owns the folder, and the temporary file's place is taken by a folder, so the rename
// fails: the save does not write the file in place through a link, nor into the other file; it
// fails and writes nothing anywhere.
TEST(FileSaveTest, AFileSwappedInBeforeTheWriteIsNotWritten) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link to a private file" : "a second link of a private file");
        TTempFiles files;
        ASSERT_EQ(::mkdir(files.Path("own").c_str(), 0700), 0);
        const std::string secret = files.Write("own/secret", "private\n");
        const std::string project = files.Write("plant.visu", "old\r\n");

        TFileSave save;
        ASSERT_TRUE(save.Open(project));
        QStringList entries = Entries(files.Path(""));
        entries.removeAll("own");
        entries.removeAll("plant.visu");
        ASSERT_EQ(entries.size(), 1) << "the temporary file";
        const std::string temporary = files.Path(entries.front().toStdString());
        ASSERT_EQ(::unlink(temporary.c_str()), 0);
        ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
        ASSERT_EQ(::unlink(project.c_str()), 0);
        ASSERT_EQ(link ? ::symlink(secret.c_str(), project.c_str()) : ::link(secret.c_str(), project.c_str()),
                  0);

        EXPECT_FALSE(save.Commit("new\r\n"));
        EXPECT_EQ(save.Error(), FileSaveReplaced);
        EXPECT_FALSE(save.OldFileKept());
        EXPECT_EQ(TTempFiles::ReadAll(secret), "private\n");
        EXPECT_EQ(Entries(temporary), QStringList{});
        EXPECT_EQ(Entries(files.Path("own")), QStringList{"secret"});
    }
}

// A link stays a link, also one whose file is not there yet: the save makes the file it names,
// through a chain of links, relative to each link's folder or absolute. A link into a missing
// folder names that folder, and one that never ends fails; either leaves the link as it was.
TEST(FileSaveTest, ASaveThroughADanglingLinkMakesTheFileItNames) {
    TTempFiles files;
    ASSERT_EQ(::mkdir(files.Path("sub").c_str(), 0755), 0);
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, target; the first is saved
        std::string made;
        int error;
        std::string errorFolder;
    } cases[] = {
        {"beside the link", {{"a.visu", "a-real.visu"}}, "a-real.visu", 0, ""},
        {"in a subfolder", {{"b.visu", "sub/b-real.visu"}}, "sub/b-real.visu", 0, ""},
        {"through a chain",
         {{"c.visu", "sub/c-link"}, {"sub/c-link", "../sub/../c-real.visu"}},
         "c-real.visu",
         0,
         ""},
        {"by its full name", {{"d.visu", files.Path("sub/d-real.visu")}}, "sub/d-real.visu", 0, ""},
        {"in a missing folder", {{"e.visu", "missing/e-real.visu"}}, "", ENOENT, files.Path("missing")},
        {"round in a circle", {{"f.visu", "f2.visu"}, {"f2.visu", "f.visu"}}, "", ELOOP, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(::symlink(to.c_str(), files.Path(name).c_str()), 0);
        const QStringList before = Entries(files.Path("")) + Entries(files.Path("sub"));
        TFileSave save;
        const bool saved = save.Open(files.Path(c.links.front().first)) && save.Commit("new\r\n");
        EXPECT_EQ(saved, c.error == 0);
        EXPECT_EQ(save.Error(), c.error);
        EXPECT_EQ(save.ErrorFolder(), c.errorFolder);
        for (const auto& [name, to] : c.links)
            EXPECT_TRUE(IsLinkTo(files.Path(name), to)) << name;
        if (saved) {
            EXPECT_EQ(TTempFiles::ReadAll(files.Path(c.made)), "new\r\n");
            QStringList expected = before + QStringList{QString::fromStdString(c.made).section('/', -1)};
            expected.sort();
            QStringList after = Entries(files.Path("")) + Entries(files.Path("sub"));
            after.sort();
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(Entries(files.Path("")) + Entries(files.Path("sub")), before);
        }
    }
}

} // namespace
