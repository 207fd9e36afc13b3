// Opening web links and documents with the desktop's default programs.
#pragma once

#include <string>

namespace platform {

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens a web address or a file with the desktop; returns whether a program was started.
  virtual bool Open(const std::string& target) = 0;
  // Starts a program with one argument; returns whether it was started.
  virtual bool Start(const std::string& program, const std::string& argument) = 0;
};

// The shell in use: the desktop's (xdg-open) unless a test put another in place.
IShell& Shell();
// Puts `shell` in place (not owned); nullptr restores the desktop's.
void SetShell(IShell* shell);

}  // namespace platform
