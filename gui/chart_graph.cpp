/*
 * Draws a table of values as bars, lines or a pie, with a title, point labels and a legend. The
 * setters store copies of the caller's data, and Draw lays a child window over the given view.
 * That window's painting, Print and CopyToClipboard all go through Render, so screen, paper and
 * clipboard show the same picture at different sizes. Print and CopyToClipboard take their
 * proportions from the window, so they do nothing until Draw has made one.
 */
#include "gui/chart_graph.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMessageBox>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The colours of the data sets (and of a pie's slices), in turn.
const QColor kSeriesColours[] = {QColor(0, 0, 160),   QColor(200, 0, 0),   QColor(0, 140, 0),
                                 QColor(220, 160, 0), QColor(120, 0, 160), QColor(0, 150, 170),
                                 QColor(170, 90, 40), QColor(90, 90, 90)};
constexpr int kColourCount = int(sizeof kSeriesColours / sizeof kSeriesColours[0]);
constexpr double kMargin = 8.0;

// The colours repeat after the last: with eight of them, set 8 looks like set 0. `k` must not be
// negative.
QColor seriesColour(int k) {
  return kSeriesColours[k % kColourCount];
}

// A copy of n texts; false (and `list` empty) when the input is not sound or memory runs out.
bool copyTextList(QStringList &list, int count, const char *const *texts) {
  list.clear();
  if (count < 0 || (count > 0 && !texts)) return false;
  try {
    list.reserve(count);
    // A null entry becomes an empty text, so the labels after it keep their positions.
    for (int k = 0; k < count; ++k) list.append(QString::fromLatin1(texts[k] ? texts[k] : ""));
  } catch (const std::bad_alloc &) {
    list.clear();
    return false;
  }
  return true;
}

}  // namespace

CGraph::CGraph() {
  // Only a QApplication can show widgets. Without one the flag stays 0 and Draw and GetSize
  // refuse, while the setters still work.
  m_bServerOpen = qobject_cast<QApplication *>(QCoreApplication::instance()) ? 1 : 0;
  if (!m_bServerOpen && QCoreApplication::instance()) {
    QMessageBox::warning(nullptr, QString(), QStringLiteral("Failed to initialize for graphics"));
  }
}

CGraph::~CGraph() {
  // The window is a child of the view, so it is removed here in case the view outlives the chart.
  delete m_graphWindow.data();
}

int CGraph::GetSize() const {
  // -1 stands both for missing graphics and for a chart without points.
  return m_bServerOpen && m_nPoints > 0 ? m_nPoints : -1;
}

int CGraph::SetTitle(const char *text) {
  m_title = QString::fromLatin1(text ? text : "");
  return 1;
}

int CGraph::SetPointLabels(int count, const char *const *texts) {
  return copyTextList(m_pointLabels, count, texts) ? 1 : 0;
}

int CGraph::SetSeriesLabels(int count, const char *const *texts) {
  return copyTextList(m_seriesLabels, count, texts) ? 1 : 0;
}

int CGraph::SetData(int points, int sets, const double *values) {
  // The old data goes before the checks, so a refused call leaves an empty chart rather than the
  // previous one.
  m_values.clear();
  m_nPoints = 0;
  m_nSets = 0;
  if (points < 0 || sets < 0 || (points > 0 && sets > 0 && !values)) return 0;
  try {
    // Values come set by set, all points of set 0 first. The product is formed in size_t because
    // it could overflow an int.
    m_values.assign(values, values + static_cast<size_t>(points) * static_cast<size_t>(sets));
  } catch (const std::bad_alloc &) {
    m_values.clear();
    return 0;
  }
  // The counts are set only after the copy succeeded, since they bound every later index into the
  // values.
  m_nPoints = points;
  m_nSets = sets;
  return 1;
}

bool CGraph::hasPointLabels() const {
  return !m_pointLabels.isEmpty();
}

CGraph::Style CGraph::ChartStyle() const {
  const bool labels = hasPointLabels();
  // Within each kind the second number is one lower when there are point labels. Any kind other
  // than line and pie counts as bars, as it does in Render, which chooses by the kind itself and
  // not by these numbers.
  switch (m_nKind) {
    case kLine:
      return {13, labels ? 8 : 9};
    case kPie:
      return {2, labels ? 0 : 1};
    default:
      return {4, labels ? 0x4008 : 0x4009};
  }
}

int CGraph::Draw(QWidget *view) {
  if (!m_bServerOpen || !view) return 0;
  // The window is made on the first call and used again while it exists.
  if (!m_graphWindow) m_graphWindow = new CChartWindow(*this, view);
  m_graphWindow->setGeometry(view->rect());
  m_graphWindow->show();
  // show() does nothing to a window already visible, so new data needs this repaint.
  m_graphWindow->update();
  return 1;
}

QRectF CGraph::PrintPlacement(QSizeF graph, QSizeF page) {
  if (graph.isEmpty() || page.isEmpty()) return QRectF();
  const double w = graph.width(), h = graph.height();
  const double W = page.width(), H = page.height();
  double e = 0.0, f = 0.0;
  // The smaller of the two scales limits the size, and the other side follows from the graph's
  // proportions. A 200 by 100 graph on a 1000 by 300 page has scales 5 and 3, so the height
  // becomes kPrintFill * 300 and the width twice that. The result is centred on the page.
  if (H / h < W / w) {
    e = kPrintFill * H;
    f = e * w / h;
  } else {
    f = kPrintFill * W;
    e = f * h / w;
  }
  return QRectF((W - f) / 2.0, (H - e) / 2.0, f, e);
}

QRectF CGraph::Print(QPaintDevice *page) const {
  if (!m_graphWindow || !page) return QRectF();
  const QRectF placed =
      PrintPlacement(m_graphWindow->size(), QSizeF(page->width(), page->height()));
  if (placed.isEmpty()) return placed;
  QPainter painter;
  // An empty rectangle tells the caller that nothing was drawn, here because the device could not
  // be opened.
  if (!painter.begin(page)) return QRectF();
  Render(&painter, placed);
  return placed;
}

bool CGraph::CopyToClipboard() const {
  if (!m_graphWindow || m_graphWindow->size().isEmpty()) return false;
  QImage picture(m_graphWindow->size(), QImage::Format_RGB32);
  QPainter painter(&picture);
  Render(&painter, picture.rect());
  // Painting must be finished before the image is handed to the clipboard.
  painter.end();
  QApplication::clipboard()->setImage(picture);
  return true;
}

double CGraph::value(int set, int point) const {
  // With 4 points per set, point 1 of set 2 is at 2 * 4 + 1 = 9. Nothing is checked here, so
  // callers stay within the two counts.
  return m_values[static_cast<size_t>(set) * static_cast<size_t>(m_nPoints) +
                  static_cast<size_t>(point)];
}

void CGraph::Render(QPainter *painter, const QRectF &area) const {
  painter->save();
  painter->setClipRect(area);
  painter->fillRect(area, Qt::white);
  painter->setPen(Qt::black);
  painter->drawRect(area.adjusted(0, 0, -1, -1));
  // `rest` is the space still free: the title takes its top, then the legend its bottom, and the
  // point labels come off the plot last. If nothing remains, only the frame and title appear.
  QRectF rest = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const QFontMetricsF metrics(painter->font());
  if (!m_title.isEmpty()) {
    painter->drawText(QRectF(rest.left(), rest.top(), rest.width(), metrics.height()),
                      Qt::AlignHCenter | Qt::AlignVCenter, m_title);
    rest.setTop(rest.top() + metrics.height() + kMargin);
  }
  if (m_nPoints > 0 && m_nSets > 0 && !rest.isEmpty()) {
    if (m_nKind == kPie) {
      renderPie(painter, rest);
    } else {
      const bool legend = !m_seriesLabels.isEmpty();
      if (legend) rest.setBottom(rest.bottom() - metrics.height() - kMargin);
      QRectF plot = rest;
      // The band is measured while `plot` still has its full height, because its limit is a share
      // of that height. The extra 2.0 is the gap renderPointLabels leaves under the plot.
      const double band = hasPointLabels() ? pointLabelBand(metrics, plot) : 0.0;
      plot.setBottom(plot.bottom() - band - 2.0);
      // The legend gets the whole area, not `rest`, as it finds its line by measuring up from the
      // outer bottom edge.
      if (legend) renderLegend(painter, area);
      painter->setPen(Qt::black);
      painter->drawRect(plot);
      if (m_nKind == kLine) {
        renderLines(painter, plot);
      } else {
        renderBars(painter, plot);
      }
      if (hasPointLabels()) renderPointLabels(painter, plot, band);
    }
  }
  painter->restore();
}

namespace {

// The range of the value axis: always including 0.
struct ValueRange {
  double low = 0.0;
  double high = 0.0;
  // When all values are 0 the range is empty, and 1.0 avoids a division by zero in yOf.
  double span() const { return high > low ? high - low : 1.0; }
};

ValueRange rangeOf(const std::vector<double> &values) {
  ValueRange range;
  for (double v : values) {
    range.low = std::min(range.low, v);
    range.high = std::max(range.high, v);
  }
  return range;
}

double yOf(double v, const ValueRange &range, const QRectF &plot) {
  // Painter coordinates grow downwards, so larger values give a smaller y. For a range of -2 to 6
  // on a plot 80 high, value 0 lies 2 / 8 * 80 = 20 above the bottom.
  return plot.bottom() - (v - range.low) / range.span() * plot.height();
}

}  // namespace

void CGraph::renderBars(QPainter *painter, const QRectF &plot) const {
  const ValueRange range = rangeOf(m_values);
  const double slot = plot.width() / m_nPoints;
  // The bars of one point share 80% of its slot, leaving a tenth free on each side. With 5 points
  // and 2 sets on a width of 500, a slot is 100 and a bar 40, so set 1 of point 1 starts at 100 +
  // 10 + 40 = 150.
  const double bar = slot * 0.8 / m_nSets;
  const double zero = yOf(0.0, range, plot);
  painter->setPen(Qt::NoPen);
  for (int p = 0; p < m_nPoints; ++p) {
    for (int s = 0; s < m_nSets; ++s) {
      const double x = plot.left() + p * slot + slot * 0.1 + s * bar;
      const double y = yOf(value(s, p), range, plot);
      painter->setBrush(seriesColour(s));
      // Bars grow from the zero line; ordering the two ends keeps the rectangle upright for
      // negative values too.
      painter->drawRect(QRectF(QPointF(x, std::min(y, zero)), QPointF(x + bar, std::max(y, zero))));
    }
  }
}

void CGraph::renderLines(QPainter *painter, const QRectF &plot) const {
  const ValueRange range = rangeOf(m_values);
  const double slot = plot.width() / m_nPoints;
  for (int s = 0; s < m_nSets; ++s) {
    QPolygonF line;
    for (int p = 0; p < m_nPoints; ++p) {
      // Each point sits in the middle of its slot, which is also where its label is centred.
      line << QPointF(plot.left() + (p + 0.5) * slot, yOf(value(s, p), range, plot));
    }
    painter->setPen(QPen(seriesColour(s), 2.0));
    painter->drawPolyline(line);
    painter->setBrush(seriesColour(s));
    // The dots mark the values and keep a set with a single point visible.
    for (const QPointF &point : line) painter->drawEllipse(point, 3.0, 3.0);
  }
}

void CGraph::renderPie(QPainter *painter, const QRectF &area) const {
  double total = 0.0;
  // A pie shows set 0 only, and a negative value takes a slice of its absolute size. If all are 0
  // there is nothing to divide, and no disc is drawn.
  for (int p = 0; p < m_nPoints; ++p) total += std::fabs(value(0, p));
  if (total <= 0.0) return;
  const QFontMetricsF metrics(painter->font());
  double labelWidth = 0.0;
  for (const QString &label : m_pointLabels) {
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
  }
  // Room for the largest label is kept on both sides of the disc, as a label can fall anywhere
  // around it.
  const double room = hasPointLabels() ? std::max(labelWidth, metrics.height()) + 4.0 : 0.0;
  const double side = std::min(area.width(), area.height()) - 2.0 * room;
  if (side <= 0.0) return;
  const QRectF disc(area.center().x() - side / 2.0, area.center().y() - side / 2.0, side, side);
  // Slices start at the top and run clockwise, which is a negative sweep in Qt. Values 1 and 3
  // give sweeps of -90 and -270 degrees, the first from 90 down to 0.
  double start = 90.0;
  for (int p = 0; p < m_nPoints; ++p) {
    const double sweep = -360.0 * std::fabs(value(0, p)) / total;
    painter->setPen(Qt::black);
    painter->setBrush(seriesColour(p));
    // drawPie takes its angles in sixteenths of a degree.
    painter->drawPie(disc, int(std::lround(start * 16.0)), int(std::lround(sweep * 16.0)));
    if (hasPointLabels() && p < m_pointLabels.size() && sweep != 0.0) {
      const double middle = (start + sweep / 2.0) * M_PI / 180.0;
      // The label lies beside the slice's middle, outside the disc.
      const double width = metrics.horizontalAdvance(m_pointLabels[p]);
      // The sine is negated because y grows downwards: a middle of 45 degrees must point to the
      // upper right.
      const double dx = std::cos(middle), dy = -std::sin(middle);
      const double radius = side / 2.0 + 4.0;
      const QPointF edge(disc.center().x() + radius * dx, disc.center().y() + radius * dy);
      // Moving the centre out by half the label's size along the same direction keeps the text off
      // the disc.
      const QPointF at(edge.x() + dx * width / 2.0, edge.y() + dy * metrics.height() / 2.0);
      painter->drawText(
          QRectF(at.x() - width / 2.0, at.y() - metrics.height() / 2.0, width, metrics.height()),
          Qt::AlignCenter, m_pointLabels[p]);
    }
    start += sweep;
  }
}

// The height under the plot the point labels take: one line when every label fits its slot,
// else the longest label standing upright (at most a third of the plot).
double CGraph::pointLabelBand(const QFontMetricsF &metrics, const QRectF &plot) const {
  const double slot = plot.width() / std::max(m_nPoints, 1);
  double longest = 0.0;
  for (const QString &label : m_pointLabels) {
    longest = std::max(longest, metrics.horizontalAdvance(label));
  }
  // On a plot 300 wide and 90 high with 10 points, a slot is 30. A longest label of 50 does not
  // fit, so the band is min(52, 30) = 30 and longer texts are elided.
  return longest <= slot ? metrics.height() : std::min(longest + 2.0, plot.height() / 3.0);
}

void CGraph::renderPointLabels(QPainter *painter, const QRectF &plot, double band) const {
  const double slot = plot.width() / m_nPoints;
  const QFontMetricsF metrics(painter->font());
  // The layout is read back from the band: only one taller than a text line means upright labels,
  // so both methods must measure with the same font.
  const bool upright = band > metrics.height();
  painter->setPen(Qt::black);
  for (int p = 0; p < m_nPoints && p < m_pointLabels.size(); ++p) {
    if (!upright) {
      const QRectF box(plot.left() + p * slot, plot.bottom() + 2.0, slot, metrics.height());
      painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop, m_pointLabels[p]);
      continue;
    }
    painter->save();
    // The origin moves to the bottom of the band under the slot's middle. After the turn, x runs
    // upwards, so the text reads from bottom to top and `band` is its greatest length.
    painter->translate(plot.left() + (p + 0.5) * slot, plot.bottom() + 2.0 + band);
    painter->rotate(-90.0);
    painter->drawText(QRectF(0.0, -metrics.height() / 2.0, band, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(m_pointLabels[p], Qt::ElideRight, band));
    painter->restore();
  }
}

void CGraph::renderLegend(QPainter *painter, const QRectF &area) const {
  const QFontMetricsF metrics(painter->font());
  double x = area.left() + kMargin;
  const double y = area.bottom() - kMargin - metrics.height();
  // Sets without a label, and labels without a set, get no entry.
  for (int s = 0; s < m_nSets && s < m_seriesLabels.size(); ++s) {
    painter->fillRect(QRectF(x, y + 2.0, metrics.height() - 4.0, metrics.height() - 4.0),
                      seriesColour(s));
    // The colour square is 4 smaller than the line height, which leaves a gap before the text.
    x += metrics.height();
    painter->setPen(Qt::black);
    painter->drawText(QPointF(x, y + metrics.ascent()), m_seriesLabels[s]);
    x += metrics.horizontalAdvance(m_seriesLabels[s]) + kMargin;
  }
}

CChartWindow::CChartWindow(const CGraph &chart, QWidget *parent) : QWidget(parent), chart_(chart) {
  // The view's resize events reach this window only through the filter. `parent` must not be null;
  // Draw checks that.
  parent->installEventFilter(this);
}

void CChartWindow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  chart_.Render(&painter, rect());
}

// The chart window keeps covering its view when the view is resized.
bool CChartWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  // The event is only observed, so the view still handles its own resize.
  return QWidget::eventFilter(watched, event);
}
