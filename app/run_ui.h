// Window start-up helpers that need the UI.
#pragma once

namespace app {

// The display scale for this start: the "--scale" option of the command line when it gives
// one, else the scale of the primary screen's resolution.
int SelectScale();

}  // namespace app
