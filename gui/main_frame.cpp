#include "gui/main_frame.h"

#include <QMdiSubWindow>

CMainFrame::CMainFrame(QWidget *parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
  setObjectName(QStringLiteral("mainFrame"));
  setWindowTitle(QStringLiteral("Tarpo"));
  setCentralWidget(mdi_);
}

int CMainFrame::CountDocumentWindows() const {
  int count = 0;
  for (const QMdiSubWindow *window : mdi_->subWindowList()) {
    if (!window->isMinimized()) ++count;
  }
  return count;
}

QMdiSubWindow *CMainFrame::ActiveChildFrame() const {
  if (QMdiSubWindow *active = mdi_->activeSubWindow()) return active;
  const QList<QMdiSubWindow *> windows = mdi_->subWindowList(QMdiArea::StackingOrder);
  return windows.isEmpty() ? nullptr : windows.last();
}

// The loop runs once: a second queued call (a re-posted start) finds it entered already. Without
// a loop the program runs on Qt's event loop alone and ends when its main window closes.
void CMainFrame::runEngine() {
  if (engineLoopEntered_) return;
  engineLoopEntered_ = true;
  if (!engineLoop_) return;
  engineLoop_();
  emit engineLoopEnded();
}
