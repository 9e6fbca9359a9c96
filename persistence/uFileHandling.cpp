#include "persistence/uFileHandling.h"

#include "persistence/uFileLoader.h"

std::string TFileHandling::ExtractPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 == path.size()) return {};
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || dot < separator) return {};
    return path.substr(0, separator + 1);
}

std::string TFileHandling::MakeRelative(const std::string& path) {
    const std::string& folder = TFileLoad::ProjectPath;
    if (ExtractPath(path) == folder) return path.substr(folder.size());
    return path;
}

std::string TFileHandling::MakeAbsolute(const std::string& name) {
    if (name.empty() || !ExtractPath(name).empty()) return name;
    return TFileLoad::ProjectPath + name;
}
