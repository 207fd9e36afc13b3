// The command line the program was started with: the whole text, its first token and the
// "--" options.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct CommandLine {
  // The arguments as one line, joined by single blanks, without the program path.
  std::string text;
  // The arguments one by one, as the process received them (a path with blanks is one
  // argument); a line parsed from text alone has its blank-separated tokens here.
  std::vector<std::string> args;
  // The first token; empty when the line has no token.
  std::string command;
  // One entry per option token, keyed by the token itself ("--update_now"); the value is
  // the token after it or empty.
  std::map<std::string, std::string> options;

  bool HasOption(std::string_view key) const {
    return options.find(std::string(key)) != options.end();
  }
  // The option's value; an absent option reads as empty.
  std::string Option(std::string_view key) const;
};

// Splits the line at blanks (U+0020 only; no quoting) into the command and the options.
CommandLine ParseCommandLine(std::string text);

// The command line of the process arguments (without the program path).
CommandLine ParseArguments(int argc, const char* const* argv);

// Joins the process arguments (without the program path) with single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// The process-wide command line, written once at start-up and read-only afterwards.
const CommandLine& TheCommandLine();
void SetTheCommandLine(CommandLine line);

}  // namespace base
