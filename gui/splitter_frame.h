// The frame of every model window: CSplitterFrame holds a CSplitterWndEx of one row and two
// columns, the model editor and the model browser. The browser column starts hidden; hiding and
// showing a column keeps the sizes the columns had, so the editor has 80 % of the window when the
// browser first shows.
#ifndef GUI_SPLITTER_FRAME_H
#define GUI_SPLITTER_FRAME_H

#include <QList>
#include <QSplitter>

#include "gui/child_frames.h"

// A splitter one of whose columns can be hidden and shown again.
class CSplitterWndEx : public QSplitter {
  Q_OBJECT

 public:
  explicit CSplitterWndEx(QWidget *parent = nullptr);

  // Hides column c; nothing when a column is hidden already. When the keyboard focus is in that
  // column, it moves to the next column (column 0 when c is the last).
  void HideColumn(int c);
  // Shows the hidden column again, without giving it the focus, with the sizes the columns had
  // when it was hidden; nothing when no column is hidden.
  void ShowColumn();
  // The hidden column, -1 when every column shows.
  int hiddenColumn() const { return hidden_; }
  // The columns that show.
  int columnCount() const { return count() - (hidden_ >= 0 ? 1 : 0); }

 private:
  int hidden_ = -1;
  QList<int> sizesBeforeHiding_;
};

class CSplitterFrame : public CChildFrame {
  Q_OBJECT

 public:
  static constexpr int kEditorColumn = 0;
  static constexpr int kBrowserColumn = 1;
  // Share of the width, in percent, that the editor takes while the browser shows.
  static constexpr int kEditorPercent = 80;

  explicit CSplitterFrame(QWidget *parent = nullptr);

  // Makes the two views the window's panes: the editor with 80 % of the frame's width (whole
  // pixels), the browser with the rest; the editor becomes the active view and the browser
  // column is hidden. False when either view is missing.
  bool CreateClient(QWidget *editor, QWidget *browser);
  CSplitterWndEx *splitter() const { return splitter_; }

 private:
  CSplitterWndEx *splitter_ = nullptr;
};

#endif
