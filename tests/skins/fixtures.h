// Packages and folders the skin tests build for themselves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "skin/package_writer.h"

namespace skin_test {

// A header document with these child elements (name, value) under a header element.
std::string HeaderXml(const std::vector<std::pair<std::string, std::string>>& fields,
                      const std::string& root = "skin", const std::string& version = "1.0");

// Every path below `root`, relative and sorted; folders end in "/", links in "@". Links
// are not followed.
std::vector<std::string> ListTree(const std::filesystem::path& root);

std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// A text of `count` characters "字" (one UTF-16 unit each).
std::string Repeat(const std::string& unit, int count);

// Names unique to this test process, for objects other processes on the machine may use.
std::string UniqueText(const std::string& stem);

}  // namespace skin_test
