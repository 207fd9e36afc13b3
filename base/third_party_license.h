// The licence texts of the libraries and data the program ships with.
#pragma once

namespace base {

// File name of the licence texts in the program folder.
inline constexpr char kThirdPartyLicenseFile[] = "thirdpartylicense.txt";

// Opens the licence texts of the program folder with the desktop's viewer. A missing file
// or a desktop that cannot open it is ignored.
void OpenThirdPartyLicense();

}  // namespace base
