/*
 * Holds the program's settings file and the sections stored in it. TSLSet::Create appends sections
 * to a static list, in the order they are later saved and matched. SaveSettings opens one shared
 * TLineWriter, makes each section's Owner the current object, lets it save, and then closes.
 * LoadSettings reads through one shared TLineReader and, at each tag line, hands reading to the
 * first section whose tag begins that line. TSLSet's line hooks route through TSettingLoad's
 * static calls, so every section reads and writes the one shared file. WriteProblem and SaveError
 * explain failures; ReportNotSaved prints once per file name.
 */
#include "persistence/uSettingLoader.h"

#include "persistence/uLineFile.h"
#include "platform/uErrorText.h"
#include "platform/uLangText.h"
#include "platform/uResourceStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TResourceString ssettingsnotsaved{"usettingloader.ssettingsnotsaved",
                                        "Die Einstellungen können nicht gespeichert werden; die Datei "
                                        "kann nicht geschrieben werden:"};

// Empty means the default file.
std::string& FileOverride() {
    static std::string fileName;
    return fileName;
}

// One writer shared by all sections: a single settings file is written at a time.
TLineWriter& SettingsWriter() {
    static TLineWriter writer;
    return writer;
}

TLineReader& SettingsReader() {
    static TLineReader reader;
    return reader;
}

} // namespace

// TSLSet

TSLSet& TSLSet::Create(std::string_view tag, TPersistent* owner) {
    auto& sections = TSettingLoad::SectionList();
    // The list owns each section. The returned reference is valid until InitSettingLoader clears
    // the list.
    sections.push_back(std::unique_ptr<TSLSet>(new TSLSet(tag)));
    sections.back()->Owner = owner;
    return *sections.back();
}

void TSLSet::LoadSet() {
    // The owner must be the current object before the lines are read, so that loaded values go to
    // it.
    TFileLoad::CurrentObject = Owner;
    LoadLines();
}

void TSLSet::PutLine(std::string_view text) {
    TSettingLoad::WriteLine(text);
}

bool TSLSet::GetLine(std::string& text) {
    bool got = false;
    // got is false at the end of the file.
    TSettingLoad::ReadLine(text, got);
    return got;
}

void TSLSet::UngetLine() {
    // A line read but not owned, such as the next tag, is handed back so that the next ReadLine
    // returns it again.
    TSettingLoad::PushBackLine();
}

// TSettingLoad

std::vector<std::unique_ptr<TSLSet>>& TSettingLoad::SectionList() {
    static std::vector<std::unique_ptr<TSLSet>> sections;
    return sections;
}

const std::vector<std::unique_ptr<TSLSet>>& TSettingLoad::Sections() {
    return SectionList();
}

QString TSettingLoad::DefaultFileFor(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    QString dir = programFolder;
    // Falls back when the folder is empty, not a folder, or not writable; the result of mkpath is
    // not checked.
    if (programFolder.isEmpty() || !folder.isDir() || !folder.isWritable()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
    }
    return QDir(dir).filePath(QString::fromLatin1(SettingsFileName));
}

std::string TSettingLoad::FileName() {
    if (!FileOverride().empty()) return FileOverride();
    return DefaultFileFor(QCoreApplication::applicationDirPath()).toStdString();
}

void TSettingLoad::SetFileName(std::string fileName) {
    FileOverride() = std::move(fileName);
    // Reset so that a newly named file gets its own report.
    notSavedReported = false;
}

void TSettingLoad::OpenWrite(bool& ok) {
    ok = SettingsWriter().Open(FileName());
}

void TSettingLoad::OpenRead(bool& ok) {
    ok = SettingsReader().ReadFile(FileName());
}

bool TSettingLoad::Close() {
    const bool written = SettingsWriter().Close();
    // The reader is cleared too, so the next load starts fresh; only the writer's result is
    // returned.
    SettingsReader().Clear();
    return written;
}

void TSettingLoad::WriteLine(std::string_view text) {
    SettingsWriter().WriteLine(text);
}

void TSettingLoad::ReadLine(std::string& text, bool& got) {
    got = SettingsReader().ReadLine(text);
}

void TSettingLoad::PushBackLine() {
    SettingsReader().PushBackLine();
}

bool TSettingLoad::SaveSettings() {
    bool ok = false;
    OpenWrite(ok);
    if (!ok) return false;
    for (const auto& set : SectionList()) {
        TFileLoad::CurrentObject = set->Owner;
        set->SaveSet();
    }
    return Close();
}

int TSettingLoad::WriteProblem() {
    const std::string file = FileName();
    struct stat info {};
    // A file that is there is written in place where its folder takes no other; a new one needs
    // a folder that takes it.
    if (::stat(file.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        if (!S_ISREG(info.st_mode)) return FileSaveNotRegular;
        // access() is called last, so errno still holds its reason.
        return ::access(file.c_str(), W_OK) == 0 ? 0 : errno;
    }
    // stat failed for a reason other than absence, such as EACCES on a folder in the path; that
    // errno is the answer.
    if (errno != ENOENT) return errno;
    const std::string folder = QFileInfo(QString::fromStdString(file)).absolutePath().toStdString();
    // A new file needs a folder that can be written and searched to create the entry.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int TSettingLoad::SaveError() {
    return SettingsWriter().Error();
}

void TSettingLoad::ReportNotSaved(int reason) {
    // Once per file name, because SetFileName resets the flag.
    if (notSavedReported) return;
    notSavedReported = true;
    const std::string text =
        RSUtf8(ssettingsnotsaved) + "\n" + FileName() + "\n" + ErrorCodeText(reason).Utf8();
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TSettingLoad::LoadSettings() {
    bool ok = false;
    OpenRead(ok);
    if (!ok) return;
    std::string line;
    bool got = false;
    for (;;) {
        ReadLine(line, got);
        if (!got) break;
        // Lines that are not tags are skipped; a section's own lines are read inside LoadSet.
        if (!TFLSet::IsTagLine(line)) continue;
        for (const auto& set : SectionList()) {
            // The first matching section wins. A tag that no section has is skipped, and so are
            // its lines, because they are not tag lines.
            if (!set->TagBegins(line)) continue;
            set->LoadSet();
            break;
        }
    }
    // The return value only concerns writing, so it means nothing after a read.
    Close();
}

void InitSettingLoader() {
    // Destroys every section, so references returned by Create no longer refer to anything.
    TSettingLoad::SectionList().clear();
}
