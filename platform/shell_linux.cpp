/*
 * Shell returns the IShell installed by SetShell, or else a desktop shell that starts xdg-open
 * with the target, or the given program, through StartDetached.
 */
#include "platform/shell.h"

#include "platform/process.h"

namespace platform {
namespace {

class DesktopShell : public IShell {
 public:
  bool Open(const std::string& target) override { return StartDetached({"xdg-open", target}); }
  bool Start(const std::string& program, const std::string& argument) override {
    return StartDetached({program, argument});
  }
};

IShell* g_shell = nullptr;

}  // namespace

IShell& Shell() {
  static DesktopShell desktop;
  return g_shell ? *g_shell : desktop;
}

void SetShell(IShell* shell) { g_shell = shell; }

}  // namespace platform
