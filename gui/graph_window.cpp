#include "gui/graph_window.h"

#include <QAction>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>

#include "gui/child_frames.h"
#include "gui/main_frame.h"
#include "gui/shared_texts.h"
#include "gui/text_document.h"

CGraphView::CGraphView(QWidget *parent) : QWidget(parent), chart_(std::make_unique<CGraph>()) {
  setObjectName(QStringLiteral("graphView"));
  setFocusPolicy(Qt::StrongFocus);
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
  return !chart_->Print(&printer).isEmpty();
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
