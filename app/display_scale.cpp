#include "app/display_scale.h"

#include <charconv>
#include <cstdlib>

namespace app {

std::optional<int> ScaleFromOption(std::string_view value) {
  // Read like a C runtime's decimal conversion: leading blanks, a sign, then digits up to
  // the first other character ("150%" reads as 150).
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i < value.size() && value[i] == '+') ++i;
  int number = 0;
  auto [end, ec] = std::from_chars(value.data() + i, value.data() + value.size(), number);
  if (ec != std::errc() || number < 100 || number > 2000) return std::nullopt;
  int scale = kDisplayScales[0];
  for (int s : kDisplayScales) {
    if (s <= number) scale = s;
  }
  return scale;
}

int ScaleForDpi(int dpi) {
  if (dpi <= 96 || dpi >= 1000) return 100;
  // Compare |dpi / 96 - s / 100| as |100 dpi - 96 s| to stay exact.
  int best = 100;
  long best_distance = -1;
  for (int s : {100, 125, 150, 175, 200}) {
    long distance = std::labs(100L * dpi - 96L * s);
    if (best_distance < 0 || distance < best_distance) {
      best = s;
      best_distance = distance;
    }
  }
  return best;
}

int SelectScale(const base::CommandLine& line, int desktop_dpi) {
  std::string value = line.Option("--scale");
  if (!value.empty()) {
    if (auto scale = ScaleFromOption(value)) return *scale;
  }
  return ScaleForDpi(desktop_dpi);
}

}  // namespace app
