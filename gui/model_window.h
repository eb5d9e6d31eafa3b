// The model windows: a text document (text_document.h) and its editor (text_view.h) in a
// model-window frame with the browser column, the commands of the frame that act on the active
// one (New, Save, Save As, the edit commands, Go To Line, Select Font, Match Parenthesis, Browser
// with its key F4), and the idle sweep
// that recolours the editors whose text changed once the user has paused typing.
#ifndef GUI_MODEL_WINDOW_H
#define GUI_MODEL_WINDOW_H

#include <QString>

#include "gui/text_document.h"
#include "gui/text_view.h"

class CChildFrame;
class CMainFrame;

// The kind of a new model window for the FILFMT option: 0 text, 1 rich, 2 solver-library text.
int NewModelKind(int fileFormat);

// Adds and shows a new model window of `kind` holding `text` in the frame's MDI area, titled by
// its kind's title word, " - " and the application name with the number of document windows.
CChildFrame *OpenModelWindow(CMainFrame *frame, int kind, const QString &text = QString());

// Opens the file in a new model window (its kind by its extension, its title by its name) and
// gives its document; null, with no window left open, when the file cannot be read.
CTextDoc *OpenModelFile(CMainFrame *frame, const QString &path);

// The document of the frame's active window (DocumentOfWindow, text_document.h); null for none.
CTextDoc *GetActiveChildDocument(const CMainFrame *frame);

// The engine's settings of the editor (SCLRLM, PRNCLR, WNLINE, WNTRIM) and the colouring's
// pause (SCLRDL, seconds).
EditorSettings EngineEditorSettings();
int EngineColouringPause();

// Recolours every editor of the frame whose recolouring is pending, when no key was pressed in an
// editor for the engine's pause.
void RecolourPendingEditors(CMainFrame *frame);

// The editor of the frame's topmost document window, when it shows one, colours its text again
// at the next pause.
void RecolourTopEditor(CMainFrame *frame);

// Registers the frame's handlers of the document and edit commands and runs the recolouring
// from the application's idle hook.
void RegisterModelWindowCommands(CMainFrame *frame);

#endif
