// The model window as start-up and the Open command need it before the model document and its
// editor exist: a plain text editor in a model-window frame, titled by its kind's title word,
// " - " and its title base. The model document and editor view replace it.
#ifndef GUI_PLAIN_MODEL_WINDOW_H
#define GUI_PLAIN_MODEL_WINDOW_H

#include <QString>

class CChildFrame;
class CMainFrame;

// Kinds of model documents a new window can have.
inline constexpr int kRichModelKind = 1;
inline constexpr int kTextModelKind = 11;
inline constexpr int kZunkaModelKind = 16;

// The kind of a new model window for the FILFMT option: 0 text, 1 rich, 2 solver-library text.
int NewModelKind(int fileFormat);
// The title word of a model kind ("Tarpo Model", "Tarpo Model (Text Only)", "Zunka Model").
QString ModelTitleWord(int kind);

// Adds and shows a model window of `kind` holding `text` in the frame's MDI area; a new window's
// title base is the application name followed by the number of document windows then open.
CChildFrame *OpenPlainModelWindow(CMainFrame *frame, int kind, const QString &text = QString(),
                                  const QString &titleBase = QString());

// Opens the file as a model window titled by its base name: kind 11 for ".tpo", 16 for ".ztx",
// else 1. False when the file cannot be read.
bool OpenModelFile(CMainFrame *frame, const QString &path);

#endif
