#pragma once

#include <QTemporaryDir>
#include <string>

// Files in a temporary folder that lives as long as the object.
class TTempFiles {
public:
    // The full path of name inside the folder.
    std::string Path(const std::string& name) const;
    std::string Write(const std::string& name, const std::string& content) const;
    static std::string ReadAll(const std::string& path);

private:
    QTemporaryDir dir;
};
