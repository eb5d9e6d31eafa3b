// CGraph, the program's chart object: the values, texts and kind of one bar, line or pie chart of
// solution values, drawn with Qt's painter into a chart window inside a chart document's view,
// printed fitted to a page and copied to the clipboard as a picture.
#ifndef GUI_CHART_GRAPH_H
#define GUI_CHART_GRAPH_H

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QFontMetricsF;
class QPaintDevice;
class QPainter;

class CGraph {
 public:
  enum Kind { kBar = 0, kLine = 1, kPie = 2 };
  // The chart types and styles of the three kinds, with and without point labels.
  struct Style {
    int type;
    int style;
  };
  // The share of the limiting side of the page a printed chart fills.
  static constexpr double kPrintFill = 0.9;

  // Starts the chart layer, which needs the application's windowing; without it the message
  // "Failed to initialize for graphics" is shown when possible and the object draws nothing.
  CGraph();
  ~CGraph();
  CGraph(const CGraph &) = delete;
  CGraph &operator=(const CGraph &) = delete;

  bool serverOpen() const { return m_bServerOpen != 0; }
  // The number of values per set of a chart that can be drawn; -1 without the chart layer or
  // without data.
  int GetSize() const;

  // Each setter replaces the field by a copy of its input: 1, or 0 with the field left empty when
  // memory runs out or the input is not sound (a negative count, a missing array).
  int SetTitle(const char *text);
  int SetPointLabels(int count, const char *const *texts);
  int SetSeriesLabels(int count, const char *const *texts);
  int SetData(int points, int sets, const double *values);

  // Opens the chart window over the whole of `view` and draws the chart in it: 1, or 0 without
  // the chart layer or without a view.
  int Draw(QWidget *view);
  // Prints the current chart onto the page, its aspect kept, filling 90 % of the side of the page
  // that limits it and centred; returns the placed rectangle (empty when nothing was printed).
  QRectF Print(QPaintDevice *page) const;
  // The picture of the current chart on the clipboard; false without a chart window.
  bool CopyToClipboard() const;

  // The rectangle a graph of `graph` size is printed in on a page of `page` size.
  static QRectF PrintPlacement(QSizeF graph, QSizeF page);
  // The chart type and style of the kind, by whether point labels count as present.
  Style ChartStyle() const;
  bool hasPointLabels() const;
  // Draws the chart into `area` of the painter's device.
  void Render(QPainter *painter, const QRectF &area) const;
  QWidget *chartWindow() const { return m_graphWindow; }

  // The kind the next Draw uses; any value besides 1 and 2 draws a bar chart.
  int m_nKind = kBar;

  const QString &title() const { return m_title; }
  const QStringList &pointLabels() const { return m_pointLabels; }
  const QStringList &seriesLabels() const { return m_seriesLabels; }
  const std::vector<double> &values() const { return m_values; }
  int points() const { return m_nPoints; }
  int sets() const { return m_nSets; }

 private:
  void renderBars(QPainter *painter, const QRectF &plot) const;
  void renderLines(QPainter *painter, const QRectF &plot) const;
  void renderPie(QPainter *painter, const QRectF &area) const;
  double pointLabelBand(const QFontMetricsF &metrics, const QRectF &plot) const;
  void renderPointLabels(QPainter *painter, const QRectF &plot, double band) const;
  void renderLegend(QPainter *painter, const QRectF &area) const;
  double value(int set, int point) const;

  int m_bServerOpen = 0;
  QPointer<QWidget> m_graphWindow;
  QString m_title;
  QStringList m_pointLabels;
  QStringList m_seriesLabels;
  std::vector<double> m_values;
  int m_nPoints = 0;
  int m_nSets = 0;
};

// The chart window that CGraph::Draw opens: it paints its chart and follows its parent's size.
class CChartWindow : public QWidget {
  Q_OBJECT

 public:
  CChartWindow(const CGraph &chart, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  const CGraph &chart_;
};

#endif
