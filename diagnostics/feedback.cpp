/*
 * Builds the feedback link by filling the template's "%s" markers from left to right and opens it
 * in the browser with this machine's identifier.
 */
#include "diagnostics/feedback.h"

#include "base/paths.h"
#include "diagnostics/machine_identity.h"

namespace diagnostics {

std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  size_t pos = 0;
  while (pos < format.size()) {
    size_t mark = format.find("%s", pos);
    // Stops at the first marker with no value left: with values "1.0" and "ab", "a=%s&b=%s&c=%s"
    // becomes "a=1.0&b=ab&c=%s".
    if (mark == std::string_view::npos || next == values.end()) break;
    out.append(format.substr(pos, mark - pos));
    out += *next++;
    pos = mark + 2;
  }
  // Copies the text after the last filled marker, or the whole template when none was filled.
  out.append(format.substr(std::min(pos, format.size())));
  return out;
}

std::string FeedbackLink(std::string_view url_template, std::string_view version,
                         std::string_view machine_id) {
  std::string v(version), id(machine_id);
  // A third value is passed only when the template names the product.
  if (url_template.find("product=") != std::string_view::npos) {
    return FillPlaceholders(url_template, {v, id, kProductWord});
  }
  return FillPlaceholders(url_template, {v, id});
}

bool OpenFeedbackPage(std::string_view url_template, std::string_view version) {
  return base::OpenUrl(FeedbackLink(url_template, version, GetMachineId()));
}

}  // namespace diagnostics
