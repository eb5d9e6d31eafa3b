// The MDI child frames of report, model and picture windows, the export lists of a model
// document and the application's chart object (chart_graph.h).
#ifndef GUI_CHILD_FRAMES_H
#define GUI_CHILD_FRAMES_H

#include <QMdiSubWindow>
#include <QStringList>

#include "gui/chart_graph.h"

// The frame of table-report windows and the base of the model-window frame. The frame of the
// command window closes without asking to save: its content's modified mark is cleared first.
class CChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CChildFrame(QWidget *parent = nullptr);
  void setCommandWindow(bool on) { commandWindow_ = on; }
  bool isCommandWindow() const { return commandWindow_; }

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  bool commandWindow_ = false;
};

// The frame of matrix-picture windows: a close request is ignored while its picture view is
// drawing (the view's "drawingDepth" property above 0).
class CChildFrameGraph : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CChildFrameGraph(QWidget *parent = nullptr);

 protected:
  void closeEvent(QCloseEvent *event) override;
};

// The two export lists a model document holds, with the separator between a name and its
// destination.
struct CExportList {
  QStringList first;
  QStringList second;
  QString separator = QStringLiteral("->");
};

#endif
