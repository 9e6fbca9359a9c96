#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>

// The copy of a file's old content that a save writing the file in place keeps until the new
// content is on disk, and the mark the file carries at its start while its old bytes are being
// overwritten: "#orvelan-save-stopped " and the copy's full name. A file that starts with the mark
// holds neither its old content nor its new one whole; its copy holds the old one. The copy lies
// beside the file as "<name>.before-save", or, where that folder takes none, in the saver's own
// data folder as "<device>-<inode>.before-save". The mark names the copy, so that it is found from
// any of the file's links.

// The folder of a path ("." for a bare name), and the id the files a save makes get (the file
// system's user id).
std::string FolderOf(const std::string& path);
uid_t SaverId();

// The most a mark takes: one sector, which the disk writes whole, so that a stop leaves the mark
// whole or not begun.
constexpr std::size_t MaxSaveCopyMark = 512;
// The mark naming the copy; empty when it would not fit (a name too long).
std::string SaveCopyMark(const std::string& copy);
// The copy the text's mark names; empty when the text does not start with a mark.
std::string MarkedSaveCopy(std::string_view text);

// Where a save keeps the copy of the file at this name: beside it.
std::string SaveCopyBeside(const std::string& file);
// Where it keeps it when the file's folder takes none: a folder in the saver's data folder
// (XDG_DATA_HOME, else ~/.local/share); empty without either.
std::string SaveCopyFolder();
// Makes that folder for the saver alone where it is missing; false unless it is then a folder the
// saver alone may change.
bool MakeSaveCopyFolder(const std::string& folder);
std::string SaveCopyInFolder(const std::string& folder, const struct stat& info);

// The copy of the file `info` a mark names, opened to read: only a regular file of one link that a
// save of this very file keeps, beside one of its names or in the reader's own data folder, and,
// in a sticky folder, only one of the reader, the folder's owner or the file's owner; so that no
// mark makes a reader take another file for the project. -1 otherwise.
int OpenSaveCopy(const std::string& copy, const struct stat& info);
