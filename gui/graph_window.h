// The graph window (type 12, "Tarpo Graph"): a view that owns a chart object, which draws into
// it, follows its size, prints it (Ctrl+P) and copies it to the clipboard (Ctrl+C).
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

 private:
  std::unique_ptr<CGraph> chart_;
};

// A new graph window titled "Tarpo Graph - <title>" in the frame's MDI area, shown.
CChildFrame *OpenGraphWindow(CMainFrame *frame, const QString &title);
CGraphView *GraphViewOf(const QWidget *window);

#endif
