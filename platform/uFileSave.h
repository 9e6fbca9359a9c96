#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// Error() when another file took the place of the one being saved (a link to someone else's file
// swapped in by another user of the folder) before it was written: nothing was written.
constexpr int FileSaveReplaced = 9990;
// Error() when the name holds no regular file but a pipe, a device or a socket, or a file of the
// kernel's interface (/proc, /sys), which is left as it is.
constexpr int FileSaveNotRegular = 9991;
// Error() when the file is another user's in a shared folder, which the system keeps others from
// making files in its place for (fs.protected_regular): it is not written.
constexpr int FileSaveProtected = 9992;
// Error() when the name is another user's link in a shared folder, which the system follows only
// for its owner (fs.protected_symlinks): it is not followed, and nothing is written.
constexpr int FileSaveLinkRefused = 9993;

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
// is overwritten, so that a full disk stops the save with the old file whole, and a failed save
// gives back what it took; and only the file first examined is written, never one put in its
// place. A stop at any moment of a write in place leaves the old file, the new one, or a file
// marked as cut whose old content a copy keeps (uSaveCopy.h); the copy goes once the new content
// is on disk, and any save that succeeds removes one a stopped save left.
// Only a regular file is saved, or a new one made; a pipe or a device is left as it is, and so is
// a file in a sticky folder that the system keeps the saver from making (fs.protected_regular).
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

    // Why the last Open or Commit failed: the system's error number, or one of the codes above; 0
    // after a success.
    int Error() const { return error; }
    // The folder that made it fail (a missing folder, one the user may not write a new file in);
    // empty when the failure lies elsewhere.
    const std::string& ErrorFolder() const { return errorFolder; }
    // After a failure: whether there was an old file and it stays as it was, at its name.
    bool OldFileKept() const { return oldKept; }

private:
    enum class TRoute { None, Temporary, InPlace, NewFile };

    bool OpenFile(const std::string& fileName);
    bool CommitFile(std::string_view content);
    bool Pin(const struct stat& old);
    // The examined file opened anew through its pin, whatever its name holds now.
    int OpenPinned(int flags) const;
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
    bool SyncData();
    bool Fill(char byte, off_t from, off_t to);
    bool FillHoles(off_t end);
    void NoteHoles();
    bool RoomOnDisk(std::size_t size) const;
    bool MakeRoom(std::size_t size);
    void GiveBackRoom();
    // The copy a stopped save of the examined file left, named by the mark at its start; empty
    // when it has none or none that may be trusted.
    std::string MarkedCopy(std::string_view head) const;
    bool ReadOldHead();
    bool KeepCopy();
    bool MakeCopy(const std::string& path, int& failed);
    bool WriteOver(std::string_view content);
    void RemoveLeftoverCopies(const std::string& marked) const;
    bool FinishInPlace(std::string_view content);
    void CloseFile();

    TRoute route = TRoute::None;
    int fd = -1;
    int pinned = -1;
    std::string target;
    std::string folder;
    std::string temporary;
    bool existed = false;
    struct stat oldInfo {};
    std::size_t oldSize = 0;
    // The holes of the old file before room was reserved, which the reservation filled.
    std::vector<std::pair<off_t, off_t>> holes;
    std::string oldHead;
    std::string copy;
    std::string mark;
    bool copyMade = false;
    int error = 0;
    std::string errorFolder;
    bool oldKept = false;
};
