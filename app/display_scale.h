// The display scale of windows that draw themselves for the screen's resolution.
#pragma once

#include <optional>
#include <string_view>

#include "base/command_line.h"

namespace app {

// The scales there are images for, in percent.
inline constexpr int kDisplayScales[] = {100, 125, 150, 175, 200, 250, 300};

// The scale a "--scale" value asks for: the largest scale not above the number, for numbers
// from 100 to 2000. Nothing for anything else (empty, not a number, out of range).
std::optional<int> ScaleFromOption(std::string_view value);

// The scale for a screen of `dpi` dots per inch: the one of 100 to 200 nearest to
// dpi / 96 (the smaller on a tie); 100 for 96 or less and for 1000 or more.
int ScaleForDpi(int dpi);

// The option "--scale" when it gives a scale, else the screen's.
int SelectScale(const base::CommandLine& line, int desktop_dpi);

}  // namespace app
