#include "platform/uSaveCopy.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

constexpr std::string_view MarkStart = "#orvelan-save-stopped ";
constexpr std::string_view CopyEnding = ".before-save";

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A name may hold line ends; the mark is one line.
std::string Encoded(const std::string& name) {
    std::string text;
    for (const char c : name) {
        if (c == '%')
            text += "%25";
        else if (c == '\n')
            text += "%0A";
        else if (c == '\r')
            text += "%0D";
        else
            text += c;
    }
    return text;
}

std::string Decoded(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view code = text.substr(i, 3);
        if (code == "%25" || code == "%0A" || code == "%0D") {
            name += code == "%25" ? '%' : code == "%0A" ? '\n' : '\r';
            i += 2;
        } else {
            name += text[i];
        }
    }
    return name;
}

std::string Identity(const struct stat& info) {
    return std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

// A folder of the user's alone: theirs, and no one else may add or remove names in it.
bool OwnFolder(const std::string& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == SaverId() &&
           (info.st_mode & 022) == 0;
}

// Whether the copy lies where a save of the file puts it: beside one of the file's names, or in
// the user's own data folder under the file's identity. Beside it in a sticky folder, only the
// user's, the folder owner's or the file owner's counts; others may not remove it, so could have
// put it there.
bool KeptForFile(const std::string& copy, const struct stat& made, const struct stat& file) {
    const std::string name = NameOf(copy);
    if (!name.ends_with(CopyEnding) || name.size() == CopyEnding.size()) return false;
    const std::string folder = FolderOf(copy);
    struct stat beside {};
    const std::string original = copy.substr(0, copy.size() - CopyEnding.size());
    if (::lstat(original.c_str(), &beside) == 0 && beside.st_dev == file.st_dev &&
        beside.st_ino == file.st_ino) {
        struct stat holder {};
        if (::stat(folder.c_str(), &holder) != 0) return false;
        return (holder.st_mode & S_ISVTX) == 0 || made.st_uid == SaverId() || made.st_uid == holder.st_uid ||
               made.st_uid == file.st_uid;
    }
    return name == Identity(file) + std::string(CopyEnding) && made.st_uid == SaverId() && OwnFolder(folder);
}

} // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

uid_t SaverId() {
    // An id that is no user changes nothing and tells the current one.
    return uid_t(::setfsuid(uid_t(-1)));
}

std::string SaveCopyMark(const std::string& copy) {
    std::string mark = std::string(MarkStart) + Encoded(copy) + "\n";
    return mark.size() <= MaxSaveCopyMark ? mark : std::string();
}

std::string MarkedSaveCopy(std::string_view text) {
    if (!text.starts_with(MarkStart)) return {};
    const std::string_view rest = text.substr(MarkStart.size(), MaxSaveCopyMark - MarkStart.size());
    const std::size_t end = rest.find('\n');
    return end == std::string_view::npos ? std::string() : Decoded(rest.substr(0, end));
}

std::string SaveCopyBeside(const std::string& file) {
    return file + std::string(CopyEnding);
}

std::string SaveCopyFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/') return std::string(data) + "/orvelan/before-save";
    if (home && home[0] == '/') return std::string(home) + "/.local/share/orvelan/before-save";
    return {};
}

bool MakeSaveCopyFolder(const std::string& folder) {
    if (folder.empty()) return false;
    // Each missing folder on the way made for the user alone.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return OwnFolder(folder);
}

std::string SaveCopyInFolder(const std::string& folder, const struct stat& info) {
    return folder + "/" + Identity(info) + std::string(CopyEnding);
}

int OpenSaveCopy(const std::string& copy, const struct stat& info) {
    if (copy.empty() || copy.front() != '/') return -1;
    const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_nlink == 1 &&
        !(made.st_dev == info.st_dev && made.st_ino == info.st_ino) && KeptForFile(copy, made, info))
        return fd;
    ::close(fd);
    return -1;
}
