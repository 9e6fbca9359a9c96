#include "platform/uFileSave.h"

#include "platform/uFileAttributes.h"
#include "platform/uSaveCopy.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Names for the temporary file tried before giving up; one is taken only by a save at that moment.
constexpr int TemporaryAttempts = 100;
// As many links as the system follows in one name.
constexpr int MaxLinks = 40;

// The reasons a new file cannot be made that lie with its folder: missing, no folder, not
// writable.
bool FolderError(int code) {
    return code == ENOENT || code == ENOTDIR || code == EACCES || code == EPERM || code == EROFS ||
           code == ELOOP;
}

// The target's name with a random ending, its start cut (between UTF-8 characters) so that the
// whole stays within the folder's name limit: a name close to the limit gets a temporary file too.
std::string TemporaryName(const std::string& folder, const std::string& name) {
    const std::string ending = "." + std::to_string(QRandomGenerator::global()->bounded(1000000)) + ".tmp";
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    std::size_t keep = std::min(name.size(), std::size_t(std::max(nameMax - long(ending.size()), 1L)));
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + ending;
}

// The digit of one of the system's guards on shared folders (fs.protected_*, on in most
// distributions); taken as on (1) where it cannot be read.
int Guard(const char* setting) {
    char value = '1';
    const int fd = ::open(setting, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::read(fd, &value, 1) != 1) value = '1';
        ::close(fd);
    }
    return value >= '0' && value <= '9' ? value - '0' : 1;
}

// The system's rule for guarded links: in a sticky folder everyone may write, a link is followed
// only for its owner, or when the folder's owner owns it too.
bool MayFollow(const std::string& link, uid_t owner) {
    if (owner == SaverId()) return true;
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    return (folder.st_mode & Shared) != Shared || folder.st_uid == owner;
}

// Where the name leads once its links are followed, a relative target counting from its link's
// folder. Unlike realpath it ends at a file that need not exist yet: the one a dangling link
// names. Whatever else stops it (a folder missing or closed) is met at the name it leaves. A link
// is followed only where the system would follow it for the saver: FileSaveLinkRefused where it
// would not, ELOOP for a chain longer than it follows; else 0.
int FollowLinks(std::string& path) {
    const bool guarded = Guard("/proc/sys/fs/protected_symlinks") != 0;
    for (int followed = 0;; ++followed) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
        if (followed == MaxLinks) return ELOOP;
        // Once allowed, the link stays as it is: in a guarded folder only its owner or the
        // folder's may replace it.
        if (guarded && !MayFollow(path, link.st_uid)) return FileSaveLinkRefused;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
        if (n <= 0) return 0;
        const std::string next(to, std::size_t(n));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
}

// The system's rule for regular files in sticky folders (fs.protected_regular): where everyone
// may write the folder (with 2, also where its group may), no one, root neither, may open a file
// there to make it that is neither the saver's nor the folder owner's; so no one writes a file
// another user put at a name the saver chose.
bool MayWriteInFolder(const struct stat& file, const std::string& folder) {
    const int guard = Guard("/proc/sys/fs/protected_regular");
    struct stat holder {};
    if (guard == 0 || ::stat(folder.c_str(), &holder) != 0) return true;
    if ((holder.st_mode & S_ISVTX) == 0 || file.st_uid == holder.st_uid || file.st_uid == SaverId())
        return true;
    if (holder.st_mode & S_IWOTH) return false;
    return guard < 2 || (holder.st_mode & S_IWGRP) == 0;
}

// Whether the file lies on one of the kernel's interfaces (/proc, /sys and their kind), whose
// files are settings and reports, not files a project is kept in.
bool KernelInterface(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// 0, or why not all of it went.
int WriteAll(int fd, std::string_view content, off_t offset) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n =
            ::pwrite(fd, content.data() + written, content.size() - written, offset + off_t(written));
        if (n > 0)
            written += std::size_t(n);
        else if (n == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The bytes where a mark stands, as many as the file has of them.
std::string ReadHead(int fd) {
    char head[MaxSaveCopyMark];
    ssize_t n = 0;
    do
        n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 ? std::string(head, std::size_t(n)) : std::string();
}

// The whole of one file into another, a part at a time, however large it is; 0, or why not.
int CopyAll(int from, int to) {
    std::vector<char> part(std::size_t(1) << 20);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, part.data(), part.size(), at);
        if (n == 0) return 0;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (const int failed = WriteAll(to, std::string_view(part.data(), std::size_t(n)), at); failed != 0)
            return failed;
        at += n;
    }
}

// A new name in the folder is on disk.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int failed = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return failed;
}

// A copy a stopped save left that a new one may put its own in place of: a regular file the
// saver may remove, in a sticky folder only its own.
bool Replaceable(const std::string& path) {
    struct stat info {};
    struct stat holder {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
           ::stat(FolderOf(path).c_str(), &holder) == 0 &&
           ((holder.st_mode & S_ISVTX) == 0 || info.st_uid == SaverId());
}

} // namespace

TFileSave::~TFileSave() {
    Discard();
}

bool TFileSave::Open(const std::string& fileName) {
    const bool opened = OpenFile(fileName);
    // Whatever failed, an old file no longer at its name was not kept there.
    if (!opened && oldKept && !ExaminedAtName()) oldKept = false;
    return opened;
}

bool TFileSave::OpenFile(const std::string& fileName) {
    Discard();
    error = 0;
    errorFolder.clear();
    oldKept = false;
    if (fileName.empty()) {
        error = ENOENT;
        return false;
    }
    // A link is followed, so that the link stays and the file it names is saved.
    target = fileName;
    error = FollowLinks(target);
    if (error != 0) return false;
    folder = FolderOf(target);
    struct stat old {};
    existed = ::lstat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) {
        // A folder on the way that cannot be searched, or no folder at all.
        error = errno;
        if (FolderError(error)) errorFolder = folder;
        return false;
    }
    // A link where the walk above found none was put there meanwhile.
    if (existed && S_ISLNK(old.st_mode)) {
        error = FileSaveReplaced;
        return false;
    }
    if (existed && S_ISDIR(old.st_mode)) {
        error = EISDIR;
        return false;
    }
    // A pipe or a device stays what it is: neither written to nor replaced by a file.
    if (existed && !S_ISREG(old.st_mode)) {
        error = FileSaveNotRegular;
        return false;
    }
    if (existed && !Pin(old)) return false;
    oldInfo = old;
    if (existed && KernelInterface(pinned)) {
        error = FileSaveNotRegular;
        return false;
    }
    oldKept = existed;
    if (existed && !MayWriteInFolder(old, folder)) {
        error = FileSaveProtected;
        return false;
    }
    // A file the user may not change is not replaced either.
    if (existed && ::access(target.c_str(), W_OK) != 0) {
        error = errno;
        ReplacedUnlessExamined();
        return false;
    }
    // A file that replaced this one would part from its other links.
    if (existed && old.st_nlink > 1) return OpenInPlace();
    if (OpenTemporary()) {
        if (!existed || KeepOwnerAndAccess()) return true;
        // Replaced, the file would lose its group or an attribute.
        DropFile();
        return OpenInPlace();
    }
    return existed ? OpenInPlace() : OpenNewFile();
}

bool TFileSave::OpenTemporary() {
    const std::string name = target.substr(target.rfind('/') + 1);
    // Until it has the old file's owner, group, attributes and mode, no one but its maker may open
    // it. A new file's gets the mode the process gives new files: it shows nothing the file will
    // not.
    const mode_t mode = existed ? (oldInfo.st_mode & 0600) : 0666;
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        temporary = folder + "/" + TemporaryName(folder, name);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) return false;
    route = TRoute::Temporary;
    return true;
}

bool TFileSave::KeepOwnerAndAccess() {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    // The old owner and group, or the file is written in place: only root may give a file to
    // another user, and only a member of the group the group.
    if ((made.st_uid != oldInfo.st_uid || made.st_gid != oldInfo.st_gid) &&
        ::fchown(fd, oldInfo.st_uid, oldInfo.st_gid) != 0)
        return false;
    // After the owner, whose change clears some of them; an access list grants only what the old
    // file grants, and sets the mode's permissions to the old file's.
    const int old = OpenExamined(O_RDONLY);
    if (old < 0) return false;
    const bool copied = CopyFileAttributes(old, fd);
    ::close(old);
    // Last, as a change of owner or group clears the set-id bits.
    return copied && ::fchmod(fd, oldInfo.st_mode & 07777) == 0;
}

// The file Open examined, opened again by its name: never through a link, without waiting on a
// pipe put there, and only while it is the same file, so that nothing is written into a file
// another user of the folder put in its place (a link to the saver's own files).
int TFileSave::OpenExamined(int flags) {
    const int opened = ::open(target.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        error = errno == ELOOP ? FileSaveReplaced : errno;
        ReplacedUnlessExamined();
    } else {
        struct stat now {};
        if (::fstat(opened, &now) == 0 && now.st_dev == oldInfo.st_dev && now.st_ino == oldInfo.st_ino) {
            oldSize = std::size_t(now.st_size);
            return opened;
        }
        ::close(opened);
        error = FileSaveReplaced;
    }
    // The old file is no longer the one at its name.
    if (error == FileSaveReplaced) oldKept = false;
    return -1;
}

int TFileSave::OpenPinned(int flags) const {
    if (pinned < 0) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(pinned);
    return ::open(self.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool TFileSave::ExaminedAtName() const {
    struct stat now {};
    return ::lstat(target.c_str(), &now) == 0 && now.st_dev == oldInfo.st_dev && now.st_ino == oldInfo.st_ino;
}

// A refusal where another file took the examined one's place came from that file; whatever
// failed, the old file is not kept where it is gone from its name.
void TFileSave::ReplacedUnlessExamined() {
    if (ExaminedAtName()) return;
    oldKept = false;
    struct stat other {};
    if (::lstat(target.c_str(), &other) == 0) error = FileSaveReplaced;
}

bool TFileSave::OpenInPlace() {
    fd = OpenExamined(O_WRONLY);
    if (fd < 0) return false;
    route = TRoute::InPlace;
    error = 0;
    return true;
}

bool TFileSave::OpenNewFile() {
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        if (FolderError(error)) errorFolder = folder;
        return false;
    }
    route = TRoute::NewFile;
    error = 0;
    return true;
}

bool TFileSave::WriteAt(std::string_view content, off_t offset) {
    error = WriteAll(fd, content, offset);
    return error == 0;
}

// On disk before it counts as saved: a full disk may tell only now.
bool TFileSave::Sync() {
    if (::fsync(fd) == 0 || errno == EINVAL) return true;
    error = errno;
    return false;
}

// The bytes written so far on disk, before the next step counts on them.
bool TFileSave::SyncData() {
    if (::fdatasync(fd) == 0 || errno == EINVAL) return true;
    error = errno;
    return false;
}

void TFileSave::CloseFile() {
    if (fd < 0) return;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    fd = -1;
}

// Bytes of one kind from `from` up to `to`.
bool TFileSave::Fill(char byte, off_t from, off_t to) {
    const std::string chunk(std::size_t(std::clamp<off_t>(to - from, 0, 64 << 10)), byte);
    for (off_t at = from; at < to;) {
        const std::size_t part = std::size_t(std::min(to - at, off_t(chunk.size())));
        if (!WriteAt(std::string_view(chunk.data(), part), at)) return false;
        at += off_t(part);
    }
    return true;
}

// The holes before `end`, filled with the zeros they read as: the old content stays as it is, and
// overwriting it takes no room the disk may no longer have.
bool TFileSave::FillHoles(off_t end) {
    for (const auto& [hole, next] : holes)
        if (hole < end && !Fill('\0', hole, std::min(next, end))) return false;
    return true;
}

void TFileSave::NoteHoles() {
    holes.clear();
    const off_t end = off_t(oldSize);
    for (off_t at = 0; at < end;) {
        const off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= end) return;
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        const off_t next = data < 0 || data > end ? end : data;
        holes.emplace_back(hole, next);
        at = next;
    }
}

// Whether the disk has what the content needs beyond what the old file occupies: its blocks, not
// its length, for the holes of a file take room once they are written. Where that cannot be told
// (a file system that counts no blocks), the writes tell.
bool TFileSave::RoomOnDisk(std::size_t size) const {
    struct stat now {};
    struct statvfs disk {};
    if (::fstat(fd, &now) != 0 || ::fstatvfs(fd, &disk) != 0 || disk.f_blocks == 0) return true;
    const std::uint64_t occupied = std::uint64_t(now.st_blocks) * 512;
    return size <= occupied || size - occupied <= std::uint64_t(disk.f_bfree) * disk.f_frsize;
}

// The room for the content before an old byte is overwritten, so that a full disk leaves the old
// file whole: reserved where the file system can. Else (ext2, ext3) the room is made and on disk
// first: the old file's holes filled, the part beyond its length written with line ends, which the
// readers of line files pass over as empty lines, so that an end at that moment leaves the old
// content, which reads as before. A disk without the room the whole content needs is not touched.
// A failure leaves to GiveBackRoom what was taken.
bool TFileSave::MakeRoom(std::size_t size) {
    NoteHoles();
    int reserved = 0;
    if (size > 0) {
        do
            reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0 ? 0 : errno;
        while (reserved == EINTR);
    }
    if (reserved == 0) return true;
    if (reserved != EOPNOTSUPP && reserved != ENOSYS) {
        error = reserved;
        return false;
    }
    if (!RoomOnDisk(size)) {
        error = ENOSPC;
        return false;
    }
    return FillHoles(std::min(off_t(size), off_t(oldSize))) && Fill('\n', off_t(oldSize), off_t(size)) &&
           Sync();
}

// A reservation that failed part way, or room made for a save that then failed, goes back: the
// blocks beyond the old end with the old length (which frees those a reservation took there), the
// holes it filled punched again where the file system can.
void TFileSave::GiveBackRoom() {
    if (::ftruncate(fd, off_t(oldSize)) != 0) oldKept = false;
    for (const auto& [hole, next] : holes)
        ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, hole, next - hole);
}

std::string TFileSave::MarkedCopy(std::string_view head) const {
    const std::string marked = MarkedSaveCopy(head);
    const int kept = OpenSaveCopy(marked, oldInfo);
    if (kept < 0) return {};
    ::close(kept);
    return marked;
}

// The first bytes of the old file, where the mark of a stopped save stands.
bool TFileSave::ReadOldHead() {
    const int old = OpenExamined(O_RDONLY);
    if (old < 0) return false;
    oldHead = ReadHead(old);
    ::close(old);
    return true;
}

// The copy of the old content, on disk before the file is touched: beside the file, else in the
// saver's data folder. A file a stopped save left marked keeps that save's copy: it holds the last
// whole content, which the file no longer does.
bool TFileSave::KeepCopy() {
    copy = MarkedCopy(oldHead);
    copyMade = false;
    if (!copy.empty()) {
        mark = SaveCopyMark(copy);
        return true;
    }
    int failed = 0;
    if (MakeCopy(SaveCopyBeside(target), failed)) return true;
    const std::string own = SaveCopyFolder();
    if (MakeSaveCopyFolder(own) && MakeCopy(SaveCopyInFolder(own, oldInfo), failed)) return true;
    error = failed;
    return false;
}

bool TFileSave::MakeCopy(const std::string& path, int& failed) {
    mark = SaveCopyMark(path);
    if (mark.empty()) {
        failed = ENAMETOOLONG;
        return false;
    }
    // No one but the saver may open it until it grants what the old file grants, and no more.
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int made = ::open(path.c_str(), Flags, 0600);
    if (made < 0 && errno == EEXIST && Replaceable(path) && ::unlink(path.c_str()) == 0)
        made = ::open(path.c_str(), Flags, 0600);
    if (made < 0) {
        failed = errno;
        return false;
    }
    const int old = OpenExamined(O_RDONLY);
    failed = old < 0 ? error : CopyAll(old, made);
    if (old >= 0) ::close(old);
    if (failed == 0 && ::fsync(made) != 0) failed = errno;
    if (failed == 0) {
        // The old file's group where the saver may give it, and so its group's permissions.
        struct stat info {};
        ::fchown(made, uid_t(-1), oldInfo.st_gid);
        const bool sameGroup = ::fstat(made, &info) == 0 && info.st_gid == oldInfo.st_gid;
        const mode_t mode = 0600 | (oldInfo.st_mode & (sameGroup ? 0066 : 0006));
        if (::fchmod(made, mode) != 0) failed = errno;
    }
    ::close(made);
    if (failed == 0) failed = SyncFolder(FolderOf(path));
    if (failed != 0) {
        ::unlink(path.c_str());
        return false;
    }
    copy = path;
    copyMade = true;
    return true;
}

// The content over the old bytes such that a stop at any moment leaves the old content, the new
// one, or the file marked with its copy: the mark first, then the content after the mark's bytes,
// followed by line ends up to the old end (bytes the readers of line files pass over), then the
// content's first bytes over the mark, each on disk before the next; last the file cut back.
bool TFileSave::WriteOver(std::string_view content) {
    oldKept = false;
    const std::size_t marked = mark.size();
    const off_t end = off_t(std::max({content.size(), marked, oldSize}));
    std::string first(content.substr(0, marked));
    first.resize(marked, '\n');
    if (!WriteAt(mark, 0) || !SyncData()) return false;
    if (content.size() > marked && !WriteAt(content.substr(marked), off_t(marked))) return false;
    if (!Fill('\n', off_t(std::max(content.size(), marked)), end) || !SyncData()) return false;
    if (!WriteAt(first, 0) || !SyncData()) return false;
    if (end > off_t(content.size()) && ::ftruncate(fd, off_t(content.size())) != 0) {
        error = errno;
        return false;
    }
    return Sync();
}

// The copies a stopped save of the old file may have left: the one its mark names, the one beside
// its name where a save of the saver's may have made it, and the one in the saver's data folder.
void TFileSave::RemoveLeftoverCopies(const std::string& marked) const {
    if (!marked.empty()) ::unlink(marked.c_str());
    const std::string beside = SaveCopyBeside(target);
    if (Replaceable(beside)) ::unlink(beside.c_str());
    const std::string own = existed ? SaveCopyFolder() : std::string();
    if (!own.empty()) ::unlink(SaveCopyInFolder(own, oldInfo).c_str());
}

bool TFileSave::FinishInPlace(std::string_view content) {
    // Only while the file examined is still at its name: another put there meanwhile is not the
    // user's file, and the user's no longer there.
    if (!ExaminedAtName()) {
        error = FileSaveReplaced;
        oldKept = false;
    } else if (ReadOldHead()) {
        // The room first: the file's own is what the save cannot do without, while its copy may go
        // elsewhere.
        if (!MakeRoom(std::max(content.size(), MaxSaveCopyMark)) || !KeepCopy()) {
            GiveBackRoom();
        } else if (WriteOver(content)) {
            RemoveLeftoverCopies(copy);
        }
        // A copy of this save's own goes unless the file was touched: then it holds the old content.
        if (error != 0 && oldKept && copyMade) ::unlink(copy.c_str());
    }
    CloseFile();
    route = TRoute::None;
    return error == 0;
}

bool TFileSave::Commit(std::string_view content) {
    const bool saved = CommitFile(content);
    if (!saved && oldKept && !ExaminedAtName()) oldKept = false;
    Discard();
    return saved;
}

bool TFileSave::CommitFile(std::string_view content) {
    if (fd < 0) return false;
    const TRoute taken = route;
    if (taken == TRoute::InPlace) return FinishInPlace(content);
    if (WriteAt(content, 0)) Sync();
    CloseFile();
    route = TRoute::None;
    if (taken == TRoute::NewFile) {
        // Nothing half-written stays where there was nothing.
        if (error != 0) ::unlink(target.c_str());
        if (error == 0) RemoveLeftoverCopies({});
        return error == 0;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    std::string marked;
    if (const int old = OpenPinned(O_RDONLY); old >= 0) {
        marked = MarkedCopy(ReadHead(old));
        ::close(old);
    }
    if (::rename(temporary.c_str(), target.c_str()) == 0) {
        RemoveLeftoverCopies(marked);
        return true;
    }
    const int refused = errno;
    ::unlink(temporary.c_str());
    // A folder may refuse the rename while the file itself is writable: a sticky folder holding
    // another user's file.
    if (existed && OpenInPlace()) return FinishInPlace(content);
    if (!existed) error = refused;
    return false;
}

void TFileSave::Discard() {
    DropFile();
    if (pinned >= 0) ::close(pinned);
    pinned = -1;
}

// Held open for the whole save, the examined file keeps its inode number, which no file put in
// its place can then have: the number tells the file.
bool TFileSave::Pin(const struct stat& old) {
    pinned = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat now {};
    if (pinned >= 0 && ::fstat(pinned, &now) == 0 && now.st_dev == old.st_dev && now.st_ino == old.st_ino)
        return true;
    error = FileSaveReplaced;
    return false;
}

void TFileSave::DropFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (route == TRoute::Temporary) ::unlink(temporary.c_str());
    // A new file dropped unwritten goes again.
    if (route == TRoute::NewFile) ::unlink(target.c_str());
    route = TRoute::None;
}
