// The short usage text printed on stderr when the program is started with a command it
// does not know (for example "--help"). The README's command table is made from the same
// text (scripts/readme_usage.sh), so the two cannot drift apart.
#pragma once

#include <ostream>

namespace app {

void PrintUsage(std::ostream& out);

}  // namespace app
