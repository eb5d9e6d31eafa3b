// The graph window (type 12, "Tarpo Graph"): a view that owns a chart object, which draws into
// it, follows its size, prints it (Ctrl+P) and copies it to the clipboard (Ctrl+C). Its context
// menu (a right click, Shift+F10 or the menu key) draws the chart as bars, a line or a pie.
#ifndef GUI_GRAPH_WINDOW_H
#define GUI_GRAPH_WINDOW_H

#include <QWidget>
#include <memory>

#include "gui/chart_graph.h"

class CChildFrame;
class CMainFrame;

class CGraphView : public QWidget {
  Q_OBJECT

 public:
  explicit CGraphView(QWidget *parent = nullptr);
  CGraph &chart() { return *chart_; }
  // Prints the chart through the print dialog; false when nothing was printed.
  bool PrintChart();
  // Draws the chart again as the kind (CGraph::Kind).
  void ShowKind(int kind);

 protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  // Shift+F10 and the menu key open the context menu at the view's centre.
  void keyPressEvent(QKeyEvent *event) override;

 private:
  std::unique_ptr<CGraph> chart_;
};

// A new graph window titled "Tarpo Graph - <title>" in the frame's MDI area, shown.
CChildFrame *OpenGraphWindow(CMainFrame *frame, const QString &title);
CGraphView *GraphViewOf(const QWidget *window);

#endif
