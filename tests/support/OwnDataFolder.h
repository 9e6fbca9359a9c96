#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

// While it lives, the user's data folder (XDG_DATA_HOME) is a temporary folder of the test run's
// own, for this process and the ones it starts: what a save keeps there (the copy of a file written
// in place) never lands among the user's files, and goes with the run.
class OwnDataFolder {
public:
    OwnDataFolder() { qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path())); }
    OwnDataFolder(const OwnDataFolder&) = delete;
    OwnDataFolder& operator=(const OwnDataFolder&) = delete;

private:
    QTemporaryDir folder;
};

} // namespace testsupport
