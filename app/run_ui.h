// Opening the window a start asks for (the UI library).
#pragma once

namespace app {

// Opens the window the command line asks for and runs it; returns the result of its
// message loop. `flags` are those of ModeHandlers::run_ui (kRunUiActivate).
int RunUi(int flags);

// The display scale for this start: the "--scale" option of the command line when it gives
// one, else the scale of the primary screen's resolution.
int SelectScale();

}  // namespace app
