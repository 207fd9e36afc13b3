// Entry point of tovirinput-deployer.
#include "app/command_line.h"
#include "app/dispatch.h"
#include "ui_toolkit/message_box_qt.h"

namespace {

// The work each mode hands over to.
app::ModeHandlers ProgramHandlers() {
  app::ModeHandlers handlers;
  return handlers;
}

}  // namespace

int main(int argc, char** argv) {
  app::SetTheCommandLine(app::ParseCommandLine(app::JoinArguments(argc, argv)));
  ui_toolkit::InstallMessageBoxes();
  return app::Dispatch(app::TheCommandLine(), ProgramHandlers());
}
