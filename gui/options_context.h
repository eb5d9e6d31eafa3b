// OptionsSheetContext: what the options sheet and its pages need of the program (the engine
// state, the saved option record, the folders of the configuration file, the windows whose
// settings the pages apply, the help), in a header of its own so that the pages know the sheet's
// services without knowing the sheet.
#ifndef GUI_OPTIONS_CONTEXT_H
#define GUI_OPTIONS_CONTEXT_H

#include <QString>
#include <functional>

class CStatDlg;
class CTARPOTolerances;
class HelpService;
class QMainWindow;
struct TPOTYPE;

// What the sheet needs of the program. Only `state` and `savedOptions` are required; a null or
// empty service is one the sheet does without.
struct OptionsSheetContext {
  TPOTYPE *state = nullptr;                  // the engine state
  CTARPOTolerances *savedOptions = nullptr;  // the configuration file's values; Save refills it
  // The index of the page shown last (0 after start-up); the sheet opens on it and writes it
  // when it closes. The caller keeps it for the program's life.
  int *lastPage = nullptr;
  // The memory limit (MXMEMB, megabytes) with which the work memory was allocated at start-up.
  int memoryLimitInForce = 0;
  // The two folders PUTCONFIG tries: the configuration folder GETCONFIG was given at start-up
  // and the start-up working folder.
  QString configFolder;
  QString workingFolder;
  // The main window: its status bar and tool bars follow "Status Bar" and "Toolbar" at store.
  QMainWindow *frame = nullptr;
  // The solver status window, hidden at store when "Status Window" is unchecked.
  CStatDlg *statusWindow = nullptr;
  // Asks the topmost model editor to colour its syntax again (after the colouring settings
  // were stored).
  std::function<void()> recolourTopEditor;
  HelpService *help = nullptr;
};

#endif
