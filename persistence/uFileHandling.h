#pragma once

#include <string>

// File names stored in a project are kept relative to the project folder
// (TFileLoad::ProjectPath) where they lie in it, and made whole again when opened.
class TFileHandling {
public:
    // The folder (with its separator) of a name that has an extension; empty otherwise.
    static std::string ExtractPath(const std::string& path);
    // The bare file name when the path lies directly in the project folder; else the path.
    static std::string MakeRelative(const std::string& path);
    // The project folder before a name without a folder; other names unchanged.
    static std::string MakeAbsolute(const std::string& name);
};
