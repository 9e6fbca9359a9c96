#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// Error() when another file took the place of the one being saved (a link to someone else's file
// swapped in by another user of the folder) before it was written: nothing was written.
constexpr int FileSaveReplaced = 9990;
// Error() when the name holds no regular file but a pipe, a device or a socket, which is left as
// it is.
constexpr int FileSaveNotRegular = 9991;

// Saves a file's whole content. The normal route writes a temporary file beside the target and
// renames it over the target once it is on disk, so a failed save leaves the old file as it was.
// The temporary file never grants more than the old file: it is made for its owner alone, then
// given the old file's owner and group, its extended attributes (its access list among them), and
// only then its mode.
// Where that route cannot keep the file as it was, the file is written in place as a program
// without temporary files would: a file with further hard links, an owner or a group the saver
// cannot give a new file (another user's file saved by anyone but root), an attribute the saver
// cannot set, a folder that takes no temporary file or refuses the rename (a read-only folder, a
// sticky folder holding another user's file). Room for the new content is made before an old byte
// is overwritten, so that a full disk stops the save with the old file whole; and only the file
// first examined is written, never one put in its place.
// Only a regular file is saved, or a new one made; a pipe or a device is left as it is.
// A symbolic link stays: the file it names is saved, made where it does not exist yet. A link is
// followed only where the system would follow it for the saver (fs.protected_symlinks).
// One save at a time per object; any thread.
class TFileSave {
public:
    TFileSave() = default;
    // A save dropped before Commit leaves the old file and no temporary file.
    ~TFileSave();
    TFileSave(const TFileSave&) = delete;
    TFileSave& operator=(const TFileSave&) = delete;

    // Prepares the save; false when the file cannot be written.
    bool Open(const std::string& fileName);
    // Writes the content and puts it in place; false when that failed or nothing was open.
    bool Commit(std::string_view content);
    // Drops an unfinished save.
    void Discard();

    // Why the last Open or Commit failed: the system's error number, or FileSaveReplaced; 0 after
    // a success.
    int Error() const { return error; }
    // The folder that made it fail (a missing folder, one the user may not write a new file in);
    // empty when the failure lies elsewhere.
    const std::string& ErrorFolder() const { return errorFolder; }
    // After a failure: whether there was an old file and it stays as it was.
    bool OldFileKept() const { return oldKept; }

private:
    enum class TRoute { None, Temporary, InPlace, NewFile };

    bool Pin(const struct stat& old);
    // Drops the file being written, keeping the examined one pinned.
    void DropFile();
    bool OpenTemporary();
    int OpenExamined(int flags);
    bool OpenInPlace();
    bool OpenNewFile();
    bool KeepOwnerAndAccess();
    // Whether the file Open examined is still the one at the name.
    bool ExaminedAtName() const;
    void ReplacedUnlessExamined();
    bool WriteAt(std::string_view content, off_t offset);
    bool Sync();
    bool Fill(char byte, off_t from, off_t to);
    bool FillHoles(off_t end);
    bool RoomOnDisk(std::size_t size) const;
    bool MakeRoom(std::string_view content);
    bool FinishInPlace(std::string_view content);
    bool CommitFile(std::string_view content);
    void CloseFile();

    TRoute route = TRoute::None;
    int fd = -1;
    int pinned = -1;
    std::string target;
    std::string folder;
    std::string temporary;
    bool existed = false;
    dev_t oldDevice = 0;
    ino_t oldInode = 0;
    unsigned oldOwner = 0;
    unsigned oldGroup = 0;
    unsigned oldMode = 0;
    std::size_t oldSize = 0;
    int error = 0;
    std::string errorFolder;
    bool oldKept = false;
};
