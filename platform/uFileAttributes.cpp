/*
 * Copies extended attributes between two open files: lists both files' names, removes from the
 * target those the source lacks, then reads each source value and sets it on the target, stopping
 * at the first failure.
 */
#include "platform/uFileAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/xattr.h>
#include <vector>

namespace {

// Reads a value whose size the system tells first (read(nullptr, 0)); once more when it grew
// between the two calls.
template <typename TRead> bool ReadSized(std::string& value, TRead read) {
    for (;;) {
        // Asked with a null buffer the system gives the size; ERANGE on the second call means the
        // value grew in between, so the loop asks again.
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        value.resize(std::size_t(size));
        // A size of 0 skips the second call and gives an empty value.
        const ssize_t got = size == 0 ? 0 : read(value.data(), value.size());
        if (got >= 0) {
            value.resize(std::size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

bool Names(int fd, std::vector<std::string>& names) {
    std::string list;
    if (!ReadSized(list, [fd](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); }))
        return errno == ENOTSUP;
    for (std::size_t at = 0; at < list.size();) {
        // Each name ends in a zero byte; a last name without one is still taken whole.
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return true;
}

} // namespace

bool CopyFileAttributes(int from, int to) {
    std::vector<std::string> wanted, present;
    if (!Names(from, wanted) || !Names(to, present)) return false;
    for (const std::string& name : present)
        if (std::ranges::find(wanted, name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    for (const std::string& name : wanted) {
        std::string value;
        if (!ReadSized(value,
                       [from, &name](char* buffer, std::size_t size) {
                           return ::fgetxattr(from, name.c_str(), buffer, size);
                       }) ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}
