/*
 * Helpers shared by the skin tests: they build a small XML header text, list a folder tree as
 * sorted relative names, read and write whole files as raw bytes, repeat a text unit, and make
 * names unique to the process. Only UniqueText keeps state, a process-wide counter.
 */
#include "tests/skins/fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace skin_test {

std::string HeaderXml(const std::vector<std::pair<std::string, std::string>>& fields,
                      const std::string& root, const std::string& version) {
  // The version attribute is added only when version is non-empty, and names and values are pasted
  // in as given, so a test can place arbitrary bytes, such as a lone lead byte, inside an
  // attribute.
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root;
  if (!version.empty()) xml += " version=\"" + version + "\"";
  xml += ">\n";
  for (const auto& [name, value] : fields) xml += "  <" + name + " value=\"" + value + "\"/>\n";
  return xml + "</" + root + ">\n";
}

std::vector<std::string> ListTree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  std::error_code ec;
  // Errors are reported through ec, not as exceptions, both when the iterator is built and on each
  // increment.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::string relative = it->path().lexically_relative(root).generic_string();
    // is_symlink is asked first because is_directory follows links; a link to a folder is listed
    // with @, and since the iterator does not follow folder links by default, nothing beneath it
    // is listed.
    if (it->is_symlink()) {
      relative += "@";
    } else if (it->is_directory()) {
      relative += "/";
    }
    paths.push_back(relative);
  }
  // Sorting removes the file system's listing order, so tests can compare against a literal
  // vector.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Repeat(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

std::string UniqueText(const std::string& stem) {
  // The atomic counter is shared by every call in the process, so concurrent callers get different
  // numbers; UniqueText("escape") gives escape-<pid>-0, then escape-<pid>-1.
  static std::atomic<int> counter{0};
  return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace skin_test
