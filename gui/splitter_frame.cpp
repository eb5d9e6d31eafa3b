/*
 * Builds the two-pane model window and lets one pane at a time be hidden and brought back at its
 * old size. CreateClient sets the split first and then hides the browser, so the sizes HideColumn
 * saves are those ShowColumn later restores.
 */
#include "gui/splitter_frame.h"

#include <QApplication>
#include <algorithm>

#include "gui/command_ids.h"
#include "gui/toolbar_icons.h"

CSplitterWndEx::CSplitterWndEx(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("modelSplitter"));
  setChildrenCollapsible(false);
}

void CSplitterWndEx::HideColumn(int c) {
  if (hidden_ >= 0 || c < 0 || c >= count()) return;
  hidden_ = c;
  QWidget *pane = widget(c);
  QWidget *focus = QApplication::focusWidget();
  if (focus && (focus == pane || pane->isAncestorOf(focus))) {
    widget(c + 1 < count() ? c + 1 : 0)->setFocus();
  }
  // Taken before hide(), since a hidden pane counts as size 0 in sizes().
  sizesBeforeHiding_ = sizes();
  pane->hide();
}

void CSplitterWndEx::ShowColumn() {
  if (hidden_ < 0) return;
  QWidget *pane = widget(hidden_);
  hidden_ = -1;
  pane->show();
  setSizes(sizesBeforeHiding_);
}

// Without an icon of its own the window would show the style's.
CSplitterFrame::CSplitterFrame(QWidget *parent) : CChildFrame(parent) {
  setWindowIcon(ToolbarIcon(command::kNew));
}

bool CSplitterFrame::CreateClient(QWidget *editor, QWidget *browser) {
  if (!editor || !browser) return false;
  splitter_ = new CSplitterWndEx;
  splitter_->addWidget(editor);
  splitter_->addWidget(browser);
  setWidget(splitter_);
  // Before the frame has a size the two widths still give the split as proportions.
  const int width = std::max(contentsRect().width(), 100);
  // Whole-number division; the browser takes the remainder so that the widths add up: 1003 gives
  // 802 and 201.
  const int editorWidth = width * kEditorPercent / 100;
  splitter_->setSizes({editorWidth, width - editorWidth});
  editor->setFocus();
  splitter_->HideColumn(kBrowserColumn);
  return true;
}
