// Our own pictures of the toolbar's buttons, 16 by 15 pixels, drawn when the toolbar is built.
#ifndef GUI_TOOLBAR_ICONS_H
#define GUI_TOOLBAR_ICONS_H

#include <QIcon>
#include <QSize>

inline constexpr QSize kToolbarButtonSize(16, 15);

// The picture of a toolbar command (gui/command_ids.h); a blank picture for other numbers.
QIcon ToolbarIcon(int command);

#endif
