// The icons of message boxes, drawn by the program in its own flat look at whatever size and
// pixel density they are shown, instead of the toolkit's bitmaps.
#pragma once

#include <QIcon>
#include <QStyle>

namespace ui_toolkit {

// The icon of the message box kind `which` (SP_MessageBoxInformation, SP_MessageBoxWarning,
// SP_MessageBoxCritical or SP_MessageBoxQuestion); a null icon for anything else.
QIcon MessageIcon(QStyle::StandardPixmap which);

}  // namespace ui_toolkit
