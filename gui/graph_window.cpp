/*
 * Shows a chart in a child window of the main frame. The view owns the chart and passes user input
 * on to it: shortcuts copy or print, and the context menu ends in ShowKind, which stores the kind
 * and draws again. OpenGraphWindow wraps a new view in a child frame, and GraphViewOf finds the
 * view again from such a window.
 */
#include "gui/graph_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include "gui/child_frames.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/shared_texts.h"
#include "gui/text_document.h"

CGraphView::CGraphView(QWidget *parent) : QWidget(parent), chart_(std::make_unique<CGraph>()) {
  setObjectName(QStringLiteral("graphView"));
  setFocusPolicy(Qt::StrongFocus);
  // The shortcut responds only once addAction has attached the action to the view.
  auto *copy = new QAction(this);
  copy->setShortcut(QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, [this] { chart_->CopyToClipboard(); });
  addAction(copy);
  auto *print = new QAction(this);
  print->setShortcut(QKeySequence::Print);
  connect(print, &QAction::triggered, this, [this] { PrintChart(); });
  addAction(print);
}

bool CGraphView::PrintChart() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  // An empty result from the chart's Print counts as nothing printed, just like a cancelled
  // dialog.
  return !chart_->Print(&printer).isEmpty();
}

void CGraphView::ShowKind(int kind) {
  chart_->m_nKind = kind;
  chart_->Draw(this);
}

void CGraphView::contextMenuEvent(QContextMenuEvent *event) {
  struct Entry {
    const char *text;
    int kind;
  };
  constexpr Entry kKinds[] = {
      {"&Bar", CGraph::kBar}, {"&Line", CGraph::kLine}, {"&Pie", CGraph::kPie}};
  QMenu menu(this);
  for (const Entry &entry : kKinds) {
    QAction *action = menu.addAction(QLatin1String(entry.text));
    action->setCheckable(true);
    // The menu is built anew at each opening, so the check mark follows the kind last stored by
    // ShowKind.
    action->setChecked(chart_->m_nKind == entry.kind);
    connect(action, &QAction::triggered, this, [this, kind = entry.kind] { ShowKind(kind); });
  }
  menu.exec(event->globalPos());
}

void CGraphView::keyPressEvent(QKeyEvent *event) {
  if (!IsContextMenuKey(event)) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  const QPoint centre = rect().center();
  // Builds the event a right click would bring, with the centre in both view and screen
  // coordinates, because the menu opens at the screen position.
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, mapToGlobal(centre));
  contextMenuEvent(&menu);
}

CChildFrame *OpenGraphWindow(CMainFrame *frame, const QString &title) {
  auto *window = new CChildFrame;
  window->setWidget(new CGraphView);
  const QString type = WindowTypeName(kGraphKind);
  window->setWindowTitle(title.isEmpty() ? type : type + QStringLiteral(" - ") + title);
  frame->AddDocumentWindow(window);
  window->show();
  return window;
}

CGraphView *GraphViewOf(const QWidget *window) {
  return window ? window->findChild<CGraphView *>() : nullptr;
}
