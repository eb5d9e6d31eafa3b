/*
 * Settles what happens before a window closes: one frame clears its content's modified mark, the
 * other refuses while drawing is under way, and QMdiSubWindow does the rest.
 */
#include "gui/child_frames.h"

#include <QCloseEvent>
#include <QVariant>

CChildFrame::CChildFrame(QWidget *parent) : QMdiSubWindow(parent) {}

void CChildFrame::closeEvent(QCloseEvent *event) {
  if (commandWindow_ && widget()) widget()->setWindowModified(false);
  QMdiSubWindow::closeEvent(event);
}

CChildFrameGraph::CChildFrameGraph(QWidget *parent) : QMdiSubWindow(parent) {}

void CChildFrameGraph::closeEvent(QCloseEvent *event) {
  if (widget() && widget()->property("drawingDepth").toInt() > 0) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
