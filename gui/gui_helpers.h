// Small stateless helpers that many windows and commands of the graphical program share: the
// active MDI child's view, the pump of waiting events, tests of engine settings, file-name and
// document-kind rules, the filter strings of the file dialogs, model name lists for combo boxes,
// the parsing of numbers typed into option fields with their "none" words, and two message boxes.
#ifndef GUI_GUI_HELPERS_H
#define GUI_GUI_HELPERS_H

#include <QString>

#include "tarpf.h"

class QKeyEvent;

class QComboBox;
class QMdiArea;
class QWidget;
struct TPOTYPE;

// The active MDI child's view: for a model window (a splitter) its first pane, *kind 0; for any
// other child window its first child widget, *kind 1; null with *kind 0 when there is none.
QWidget *GetActiveChildView(const QMdiArea *area, int *kind);

// The engine's current output goes elsewhere than to its terminal (a DIVERT is active).
bool IsOutputDiverted(WORKAREA *work, TPOTYPE *state);
// The engine setting ERRDLG is on: engine errors are also shown in the error window.
bool AreErrorDialogsOn(WORKAREA *work, TPOTYPE *state);

// The events already waiting, handled on the user-interface thread; nothing from another thread
// (a concurrent solve's worker threads call the engine's pump as well).
void PumpPendingEvents();

// A Yes/No message box over `parent`; true for Yes.
bool AskYesNo(QWidget *parent, const QString &text);
// A box titled "Error" with the information icon and the system's text for errno.
void ShowLastSystemError(QWidget *parent);
// Gives the control the application's fixed-pitch font.
void SetFixedFont(QWidget *control);
// The keys that open a context menu from the keyboard: the menu key and Shift+F10.
bool IsContextMenuKey(const QKeyEvent *event);

// The text holds a character other than blank, CR and LF.
bool HasNonBlank(const QString &text);
// Whether a typed value b differs from the setting a by more than rounding: relative 1e-10,
// absolute 1e-10 against 0.
bool RealsDiffer(const double *a, const double *b);
// Upper-cased and trimmed, the text is "N", "NO", "NON" or "NONE".
bool IsNoneText(const QString &text);
// A decimal integer with optional sign and leading blanks; a none word gives 0 with *none set;
// anything left after the number, or no number, gives -1 with *error set.
int ParseIntText(const QString &text, bool *none, bool *error);
// The same for a real number; values above 1e200 or below -1e200 are errors too.
double ParseRealText(const QString &text, bool *none, bool *error);

// File name without folder and (last) extension.
QString GetBaseName(const QString &path);
// Extension without its dot, lower case; empty when there is none.
QString GetExtensionLower(const QString &path);
// Folder and file name of the path followed by `extension` (with its dot).
void ReplaceExtension(QString *path, const QString &extension);
void SetTextModelExtension(QString *path);
// The document kind of a path by its extension: 1 qx4, 11 tpo, 2 tpx, 9 tdt, 10 tsx, 16 ztx,
// else 0.
int DocumentKindFromPath(const QString &path);
// The file starts with the whole 8-byte signature of a compound document (a UTF-8 text whose
// first letter is Cyrillic starts with the same first byte, so one byte is not enough).
bool IsCompoundFile(const QString &path);
bool FileExists(const QString &path);

// The filter strings of the file dialogs, "Description|pattern|" entries ending in a second bar.
// Open: the kind's filter first, then every other one in table order but `excluded` (-1: none).
QString BuildOpenFilter(int kind, int excluded);
// Save: the kind's filter, the other model filter for kinds 1 and 11, then All Files.
QString BuildSaveFilter(int kind);
// The index into the filter table of a document kind.
int FilterIndexOfKind(int kind);
// Entry `index` of the filter table (0 to 8).
QString FilterEntry(int index);

// Fill the combo box with the names of the model's individually named variables (with
// `filtered`, only those whose class is 3 or below), attributes or rows; stop at the first the
// combo box has no room for.
void FillScalarNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state, bool filtered);
void FillAttributeNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state);
void FillRowNameList(QComboBox *combo, WORKAREA *work, TPOTYPE *state);

#endif
