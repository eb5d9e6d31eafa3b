// The kinds of text documents, what the editor and the document decide by them (the title word,
// the save question at closing), and what the program remembers for the whole session about text
// windows: what both the document and its editor view read, in a header of its own so that the
// view need not know the document.
#ifndef GUI_DOCUMENT_KINDS_H
#define GUI_DOCUMENT_KINDS_H

#include <QString>

// Kinds of text documents that the editor treats apart.
inline constexpr int kOtherKind = 0;
inline constexpr int kRichModelKind = 1;
inline constexpr int kCommandWindowKind = 3;
inline constexpr int kGeneratedModelKind = 5;
inline constexpr int kTextModelKind = 11;
inline constexpr int kGraphKind = 12;
inline constexpr int kZunkaModelKind = 16;
inline constexpr int kNonlinearRowKind = 21;

// The title word of a kind ("Tarpo Model", "Tarpo Model (Text Only)", ...; empty for kind 0).
QString TitleWordOfKind(int kind);
// Whether closing a modified document of the kind asks to save it.
bool AsksToSaveOnClose(int kind);

// What the program remembers for the whole session about text windows.
struct EditorSession {
  // The "Text Format Warning" shows before a rich model is saved as text.
  bool warnBeforePlainText = true;
  // Message 61836 shows when a file too large for colouring is opened.
  bool largeFileWarning = true;
  // Seconds since the epoch of the application's clock at the last key press in an editor;
  // negative before the first.
  double lastEditTime = -1;
};
EditorSession &editorSession();

#endif
