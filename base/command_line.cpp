/*
 * Turns the process arguments or one line of text into a CommandLine, and keeps one process-wide
 * copy. ParseArguments joins argv with blanks and parses that text through ParseCommandLine to get
 * the command and options. It then replaces args with the real argv entries, so an argument that
 * holds blanks stays whole. SetTheCommandLine replaces the stored copy that TheCommandLine hands
 * out by reference.
 */
#include "base/command_line.h"

#include <vector>

namespace base {
namespace {

CommandLine g_command_line;

// Runs of blanks yield no empty tokens: "a  b" gives {"a", "b"}. Tabs stay inside tokens.
std::vector<std::string> Tokenise(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c == ' ') {
      if (!current.empty()) tokens.push_back(std::move(current));
      // The clear() after the move is needed because a moved-from string has unspecified contents.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

}  // namespace

std::string CommandLine::Option(std::string_view key) const {
  auto it = options.find(std::string(key));
  return it == options.end() ? std::string() : it->second;
}

CommandLine ParseCommandLine(std::string text) {
  CommandLine line;
  auto tokens = Tokenise(text);
  line.text = std::move(text);
  line.args = tokens;
  if (tokens.empty()) return line;
  line.command = tokens[0];
  for (size_t i = 1; i < tokens.size(); ++i) {
    // A repeated option keeps only its last value, because its entry is cleared before it is read
    // again: "--x 1 --x" leaves "--x" empty.
    if (!tokens[i].starts_with("--")) continue;  // a stray value is ignored
    std::string& value = line.options[tokens[i]];
    value.clear();
    // An option followed by another option or by the end gets an empty value. "cmd --a b c" gives
    // "--a" = "b" and ignores "c".
    if (i + 1 < tokens.size() && !tokens[i + 1].starts_with("--")) value = tokens[++i];
  }
  return line;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text += argv[i];
  }
  return text;
}

CommandLine ParseArguments(int argc, const char* const* argv) {
  CommandLine line = ParseCommandLine(JoinArguments(argc, argv));
  // With argc of 0 both ends are argv, so args is empty and nothing is read past the array.
  line.args.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  return line;
}

const CommandLine& TheCommandLine() { return g_command_line; }

void SetTheCommandLine(CommandLine line) { g_command_line = std::move(line); }

}  // namespace base
