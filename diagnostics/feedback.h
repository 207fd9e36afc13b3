// The feedback link: the maker's feedback page with the service version, the machine
// identifier and the product word in its query.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace diagnostics {

inline constexpr char kProductWord[] = "TovirInput";

// `format` with each "%s", in order, replaced by the next of `values`. Nothing else in the
// text is touched (a "%" of the link itself stays as it is); a "%s" beyond the values
// stays too.
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string> values);

// The link for `url_template` (the named string "feedbackurl"): with "product=" in it, its
// placeholders take the version, the machine identifier and the product word; otherwise
// the version and the machine identifier only.
std::string FeedbackLink(std::string_view url_template, std::string_view version,
                         std::string_view machine_id);

// Opens the feedback link for this machine (GetMachineId) in the user's browser
// (base::OpenUrl). Returns whether a browser could be started.
bool OpenFeedbackPage(std::string_view url_template, std::string_view version);

}  // namespace diagnostics
