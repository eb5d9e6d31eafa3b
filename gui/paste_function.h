// The Paste Function submenu of the Edit menu: the model language's functions by subject, each
// item the template it inserts ("@ABS( x)"). Choosing one puts a blank and the template in place
// of the editor's selection, as an edit outside the editor's own steps (its history empties).
#ifndef GUI_PASTE_FUNCTION_H
#define GUI_PASTE_FUNCTION_H

#include <vector>

class CMainFrame;
class QMenu;

struct PasteFunctionItem {
  int command;       // 0 for a separator
  const char *text;  // the template; null for a separator
};

struct PasteFunctionMenu {
  const char *title;
  std::vector<PasteFunctionItem> items;
};

// The submenus in menu order.
const std::vector<PasteFunctionMenu> &PasteFunctionMenus();
// The template of the first item of `command` in menu order; null for another number.
const char *PasteFunctionText(int command);

// Builds "P&aste Function" below Paste Special of the frame's Edit menu and registers its
// commands; the submenu is enabled while a text window is active (not a graph).
QMenu *AddPasteFunctionMenu(CMainFrame *frame);

#endif
