/*
 * Table-driven check of SelectScale. A --scale value from 100 to 2000 wins and comes back on a
 * step at or below it, capped at 300: 160 gives 150, 251 gives 250, 2000 gives 300, and "175%"
 * reads as 175. A value outside that range, or no number at all, falls back to the screen's dpi as
 * a percentage of 96. So 120 gives 125, and 132 lies halfway between 125 and 150, so it takes 125.
 * The table caps 400 at 200, and both 72 and 1000 give 100.
 */
#include "app/display_scale.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
  const char* name;
  const char* line;
  int dpi;
  int scale;
};

class SelectScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(SelectScaleTest, OptionFirstThenTheScreen) {
  const auto& c = GetParam();
  EXPECT_EQ(app::SelectScale(base::ParseCommandLine(c.line), c.dpi), c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectScaleTest,
    testing::Values(ScaleCase{"Option160", "/symbols --scale 160", 96, 150},
                    ScaleCase{"Option99IsIgnored", "/symbols --scale 99", 120, 125},
                    ScaleCase{"Option124", "/symbols --scale 124", 96, 100},
                    ScaleCase{"Option2000", "/symbols --scale 2000", 96, 300},
                    ScaleCase{"Option2001IsIgnored", "/symbols --scale 2001", 96, 100},
                    ScaleCase{"Option250", "/symbols --scale 251", 96, 250},
                    ScaleCase{"OptionWithTrailingText", "/symbols --scale 175%", 96, 175},
                    ScaleCase{"OptionNotANumber", "/symbols --scale big", 168, 175},
                    ScaleCase{"OptionWithoutValue", "/symbols --scale", 120, 125},
                    ScaleCase{"Dpi120", "/symbols", 120, 125},
                    ScaleCase{"Dpi168", "/symbols", 168, 175},
                    ScaleCase{"Dpi132TieTakesTheSmaller", "/symbols", 132, 125},
                    ScaleCase{"Dpi96", "/symbols", 96, 100},
                    ScaleCase{"Dpi72", "/symbols", 72, 100},
                    ScaleCase{"Dpi400CapsAt200", "/symbols", 400, 200},
                    ScaleCase{"Dpi1000", "/symbols", 1000, 100}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
