/*
 * Draws a sparse matrix as a grid of coloured cells and lets the user zoom and scroll over it. The
 * visible range r1_..r2_, c1_..c2_ is the shared state: zooming, the band and the scroll bars
 * change it through setVisible, which asks for a repaint. Layout turns that range and a client
 * size into pixel geometry, which painting, hit tests and zooming compute afresh instead of
 * storing. LoadFromEngine copies the model out of the engine's blocks and must succeed before
 * OpenPictureWindow shows a window.
 */
#include "gui/picture_window.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/child_frames.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/shared_texts.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

constexpr int kPictureKind = 13;
constexpr int kScrollRoom = 12;
// The most steps a bar gets; PlaceScrollBar scales a longer range down to it.
constexpr int kMaxScroll = 32767;
const QColor kBackground(192, 192, 192);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kMagenta = qRgb(255, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr char kTooSmall[] = "Window too small!";

QFont pictureFont(int pixelHeight) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::TypeWriter);
  // Render asks for a cell height less 4 even when cells are tiny or 0 pixels high, so the size is
  // held at 1 or more, as Qt rejects a pixel size of 0 or less.
  font.setPixelSize(std::max(pixelHeight, 1));
  return font;
}

// The length in characters of the longest name among lines first..last, counted from 1. The very
// first name counts even when it is scrolled out of sight. The list may be shorter than the range,
// or empty, which gives 0.
int longestName(const QStringList &names, int first, int last) {
  qsizetype longest = names.isEmpty() ? 0 : names.front().size();
  for (int i = first; i <= last && i <= names.size(); ++i) {
    longest = std::max(longest, names[i - 1].size());
  }
  return static_cast<int>(longest);
}

// A nonlinear entry is black whatever its value, so the sign is looked at only afterwards; a zero
// value counts as positive.
QRgb entryColour(double value, bool nonlinear) {
  if (nonlinear) return kBlack;
  return value < 0.0 ? kRed : kBlue;
}

// The colour of a pixel that one more entry falls on, from the colour already there.
QRgb mixedColour(QRgb already, double value, bool nonlinear) {
  // The alpha byte is masked off on both sides, so that only red, green and blue are compared.
  const QRgb c = already & 0xffffff;
  const QRgb black = kBlack & 0xffffff, white = kWhite & 0xffffff;
  // Black stays once it is there. Otherwise white means an empty pixel and takes the entry's
  // colour, an equal sign keeps it, and a different sign gives magenta: blue followed by -2 turns
  // magenta, and magenta then changes only to black.
  if (nonlinear || c == black) return kBlack;
  if (value < 0.0 && (c == white || c == (kRed & 0xffffff))) return kRed;
  if (value >= 0.0 && (c == white || c == (kBlue & 0xffffff))) return kBlue;
  return kMagenta;
}

void mixPixel(QImage &image, int x, int y, double value, bool nonlinear) {
  if (!image.rect().contains(x, y)) return;
  const QRgb mixed = mixedColour(image.pixel(x, y), value, nonlinear);
  if (image.pixel(x, y) != mixed) image.setPixel(x, y, mixed);
}

}  // namespace

// Up to 32767 lines the bar counts lines directly: count 100, page 20 and first 5 give maximum 81,
// scale 1 and position 5. Beyond that, steps are stretched: count and total 100000 with page 500
// leave 99501 starting lines on 32767 steps, a scale of about 3.04, and first 50000 lands at
// position 16465.
ScrollPlacement PlaceScrollBar(int count, int page, int first, int total) {
  ScrollPlacement placement;
  placement.maximum = std::max(1, std::min(count - page + 1, kMaxScroll));
  placement.scale = double(std::max(count - page + 1, 1)) / placement.maximum;
  if (count <= kMaxScroll) {
    placement.position = first;
  } else {
    const double share = std::min(double(first) / std::max(total - page + 1, 1), 1.0);
    placement.position = std::clamp(int(share * kMaxScroll), 1, kMaxScroll);
  }
  // In a short range, first can lie past the last starting line, so the position is cut to the
  // bar's maximum.
  placement.position = std::min(placement.position, placement.maximum);
  return placement;
}

CGraphicView::CGraphicView(QWidget *parent)
    : QWidget(parent),
      vertical_(new QScrollBar(Qt::Vertical, this)),
      horizontal_(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName(QStringLiteral("pictureView"));
  // Without keyboard focus the widget would get no key events, and the menu key would not reach
  // keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  vertical_->hide();
  horizontal_->hide();
  // These signals also fire when placeScrollBars sets a bar from code; scrolled tells the two
  // cases apart by placingBars_.
  connect(vertical_, &QScrollBar::valueChanged, this, [this](int v) { scrolled(true, v); });
  connect(horizontal_, &QScrollBar::valueChanged, this, [this](int v) { scrolled(false, v); });
}

CGraphicView::~CGraphicView() = default;

// The ranges are read from matrix_, since the parameter has been moved from by then. Any earlier
// zoom is lost.
void CGraphicView::setMatrix(PictureMatrix matrix) {
  matrix_ = std::move(matrix);
  r1_ = 1;
  r2_ = matrix_.rows;
  c1_ = 1;
  c2_ = matrix_.columns;
  update();
}

// Callers may pass ranges that run over either end. Both ends are clamped separately, so a range
// can shrink: 95..114 of 100 rows becomes 95..100. A start beyond the end is pulled back to the
// end, leaving one line.
void CGraphicView::setVisible(int r1, int r2, int c1, int c2) {
  const int R = std::max(matrix_.rows, 1), C = std::max(matrix_.columns, 1);
  r1_ = std::clamp(r1, 1, R);
  r2_ = std::clamp(r2, 1, R);
  c1_ = std::clamp(c1, 1, C);
  c2_ = std::clamp(c2, 1, C);
  r1_ = std::min(r1_, r2_);
  c1_ = std::min(c1_, c2_);
  update();
}

// The order matters: scroll bars take their room first, row names then narrow what is left for
// columns, and the finished block of names, picture and bars is centred last. A result with
// tooSmall set has a zero rectangle, so its contains() is false for every point.
PictureLayout CGraphicView::Layout(QSize client) const {
  PictureLayout l;
  const int W = client.width(), H = client.height();
  if (W < kMinWidth || H < kMinHeight) {
    l.tooSmall = true;
    return l;
  }
  const int R = matrix_.rows, C = matrix_.columns;
  const int nR = r2_ - r1_ + 1, nC = c2_ - c1_ + 1;
  l.verticalBar = (r1_ > 1 || r2_ < R) && showScrollBars_ ? kScrollRoom : 0;
  l.horizontalBar = (c1_ > 1 || c2_ < C) && showScrollBars_ ? kScrollRoom : 0;
  const int rowRoom = std::max(H - l.horizontalBar - 28, 1);
  l.cellHeight = rowRoom / nR;
  // Rows that get less than a pixel are grouped. With 272 pixels of room, 100 rows get 2 pixels
  // each, while 600 rows get 0 and share pixels by 600 / 272 + 1 = 3, which makes the picture 200
  // pixels high.
  if (l.cellHeight == 0) l.rowsPerPixel = nR / rowRoom + 1;
  // Tries fonts from large to small until the longest name takes less than about half the client
  // width. If none fits, rowNameWidth stays 0 and Render leaves the names out.
  if (l.cellHeight >= 8 && showRowNames_) {
    const int L = longestName(matrix_.rowNames, r1_, r2_);
    for (int h = std::min(l.cellHeight - 2, 16); h >= 6; --h) {
      const QFont font = pictureFont(h);
      const int capital = QFontMetrics(font).horizontalAdvance(QLatin1Char('W'));
      // Measuring one letter and multiplying by the length works because the font is monospaced.
      if (capital * L < W / 2 - 3) {
        l.rowNameWidth = capital * L + 3;
        l.rowFont = font;
        break;
      }
    }
  }
  const int M = std::max(W - l.rowNameWidth - l.verticalBar - 12, 1);
  l.cellWidth = M / nC;
  if (l.cellWidth == 0) {
    l.columnsPerPixel = nC / M;
    // Rounds the quotient up: 600 columns on 272 pixels give 2, but 2 * 272 = 544 is too few, so 3
    // columns share a pixel.
    if (l.columnsPerPixel * M < nC) ++l.columnsPerPixel;
  }
  // A column name has to fit within its own cell, so the font shrinks with the longest visible
  // name; if no size fits, columnNameHeight stays 0 and no names are drawn.
  if (l.cellWidth >= 6 && showColumnNames_) {
    const int L = longestName(matrix_.columnNames, c1_, c2_);
    for (int w = std::min(l.cellWidth - 2, 20); w >= 4; --w) {
      // A character width of w pixels: the monospaced font's advance is about 0.6 of its height.
      const QFont font = pictureFont(int(std::lround(w / 0.6)));
      const QFontMetrics metrics(font);
      if (metrics.horizontalAdvance(QLatin1Char('W')) * L < l.cellWidth - 2) {
        l.columnNameHeight = metrics.height();
        l.columnFont = font;
        break;
      }
    }
  }
  const int PW = l.cellWidth > 0 ? l.cellWidth * nC : nC / l.columnsPerPixel;
  const int PH = l.cellHeight > 0 ? l.cellHeight * nR : nR / l.rowsPerPixel;
  l.x0 = (W - PW - 2 - l.rowNameWidth - l.verticalBar - 4) / 2;
  l.y0 = (H - PH - 2 - l.columnNameHeight - l.horizontalBar - 4) / 2;
  l.left = l.x0 + l.rowNameWidth + 2;
  l.right = l.left + PW + 2;
  l.top = l.y0 + l.columnNameHeight + 2;
  l.bottom = l.top + PH + 2;
  return l;
}

// Paints into an image instead of the widget because mixPixel has to read back the colour that
// earlier entries left on a pixel.
QImage CGraphicView::Render(QSize client) const {
  QImage image(client, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  const int nR = r2_ - r1_ + 1, nC = c2_ - c1_ + 1;
  // Has to come before Layout, which divides by the two spans. The loop below also reads the start
  // after the last column, hence the columns + 1 starts.
  if (matrix_.columnStarts.size() != size_t(matrix_.columns) + 1 || nR < 1 || nC < 1) return image;
  QPainter painter(&image);
  const PictureLayout l = Layout(client);
  if (l.tooSmall) {
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromLatin1(kTooSmall));
    return image;
  }
  painter.setPen(Qt::black);
  painter.setBrush(kBackground);
  // The pen draws one pixel past the rectangle's width and height, so it is shrunk by one to keep
  // the border inside the image.
  painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
  const int K = l.cellHeight, O = l.cellWidth;
  if (l.rowNameWidth > 0) {
    painter.setFont(l.rowFont);
    const QFontMetrics metrics(l.rowFont);
    for (int i = r1_; i <= r2_ && i <= matrix_.rowNames.size(); ++i) {
      const QRect box(l.x0, l.top + (i - r1_) * K, l.rowNameWidth - 3, K);
      const QString &name = matrix_.rowNames[i - 1];
      // A name wider than its box is aligned left, so that its beginning stays in place.
      const int align =
          metrics.horizontalAdvance(name) <= box.width() ? Qt::AlignRight : Qt::AlignLeft;
      painter.drawText(box, align | Qt::AlignVCenter, name);
    }
  }
  if (l.columnNameHeight > 0) {
    painter.setFont(l.columnFont);
    for (int j = c1_; j <= c2_ && j <= matrix_.columnNames.size(); ++j) {
      const QRect box(l.left + (j - c1_) * O, l.y0, O, l.columnNameHeight);
      painter.drawText(box, Qt::AlignCenter, matrix_.columnNames[j - 1]);
    }
  }
  const bool big = O >= 7 && K >= 7;
  // Big cells leave their last pixel row and column free as a gap, so their picture ends a pixel
  // sooner and the frame is drawn a pixel tighter.
  const int e = big ? 0 : 1;
  painter.setPen(Qt::black);
  // The white fill is also what mixedColour takes for an empty pixel, so it must be painted before
  // the entries.
  painter.setBrush(Qt::white);
  painter.drawRect(QRect(QPoint(l.left - 2, l.top - 2), QPoint(l.right + e, l.bottom + e)));
  painter.drawRect(QRect(QPoint(l.left - 1, l.top - 1), QPoint(l.right + e - 1, l.bottom + e - 1)));
  painter.setPen(Qt::white);
  painter.drawLine(l.left - 1, l.bottom + e, l.right + e, l.bottom + e);
  painter.drawLine(l.right + e, l.bottom + e, l.right + e, l.top - 2);
  const QFont valueFont = pictureFont(std::min(K - 4, 16));
  painter.setFont(valueFont);
  const QFontMetrics valueMetrics(valueFont);
  for (int j = c1_; j <= c2_; ++j) {
    // Starts count from 1 and a column ends where the next begins: starts 1, 3, 4 give column 1
    // the entries 1 and 2 and column 2 the entry 3. Equal starts mean an empty column.
    const int from = matrix_.columnStarts[size_t(j - 1)], to = matrix_.columnStarts[size_t(j)];
    for (int k = from; k < to && k >= 1 && size_t(k) <= matrix_.entryRows.size(); ++k) {
      const int32_t stored = matrix_.entryRows[size_t(k - 1)];
      const int r = std::abs(stored);
      if (r < r1_ || r > r2_) continue;
      const bool nonlinear = stored < 0;
      const double value = size_t(k) <= matrix_.values.size() ? matrix_.values[size_t(k - 1)] : 0;
      // With 3 columns to a pixel and c1_ = 1, columns 4, 5 and 6 have offsets 3, 4 and 5 and all
      // fall on pixel 1.
      const int x = l.left + 1 + (O > 0 ? O * (j - c1_) : (j - c1_) / l.columnsPerPixel);
      const int y = l.top + 1 + (K > 0 ? K * (r - r1_) : (r - r1_) / l.rowsPerPixel);
      // Entries are mixed where a cell is under 2 pixels in some direction, since several may then
      // meet on one pixel. With 2 pixels or more both ways each cell has its own area and is
      // filled outright.
      if (O < 2 && K < 2) {
        mixPixel(image, x, y, value, nonlinear);
      } else if (O < 2) {
        for (int d = 0; d < K; ++d) mixPixel(image, x, y + d, value, nonlinear);
      } else if (K < 2) {
        for (int d = 0; d < O; ++d) mixPixel(image, x + d, y, value, nonlinear);
      } else {
        const QColor colour = QColor::fromRgb(entryColour(value, nonlinear));
        if (!big) {
          painter.fillRect(QRect(x, y, O, K), colour);
          continue;
        }
        painter.fillRect(QRect(x, y, O - 1, K - 1), colour);
        // White corners round the cell off; white lines at the left and top and black ones at the
        // bottom and right make it look raised.
        painter.setPen(Qt::white);
        painter.drawPoint(x, y);
        painter.drawPoint(x + O - 2, y);
        painter.drawPoint(x, y + K - 2);
        painter.drawPoint(x + O - 2, y + K - 2);
        painter.drawLine(x + 1, y + K - 3, x + 1, y + 1);
        painter.drawLine(x + 1, y + 1, x + O - 2, y + 1);
        painter.setPen(Qt::black);
        painter.drawLine(x + 1, y + K - 3, x + O - 2, y + K - 3);
        painter.drawLine(x + O - 2, y + K - 3, x + O - 2, y + 2);
        if (K >= 12) {
          const QString label = nonlinear ? QStringLiteral("?") : QString::asprintf("%g", value);
          // A number that would not fit inside the bevel is left out rather than cut.
          if (valueMetrics.horizontalAdvance(label) < O - 6) {
            painter.setPen(Qt::white);
            painter.drawText(QRect(QPoint(x + 3, y + 2), QPoint(x + O - 3, y + K - 3)),
                             Qt::AlignCenter, label);
          }
        }
      }
    }
  }
  return image;
}

// The bars are placed from the same size that Render lays out, so they line up with the picture.
void CGraphicView::paintEvent(QPaintEvent *) {
  const PictureLayout layout = Layout(size());
  if (!layout.tooSmall) placeScrollBars(layout);
  QPainter painter(this);
  painter.drawImage(0, 0, Render(size()));
}

void CGraphicView::placeScrollBars(const PictureLayout &l) {
  // Setting a range or value emits valueChanged; without this flag, painting would run scrolled,
  // which changes the visible range and asks for another paint.
  placingBars_ = true;
  const int R = matrix_.rows, C = matrix_.columns;
  if (l.verticalBar > 0) {
    const int count = l.cellHeight > 0 ? R : R / l.rowsPerPixel;
    const int page = (l.bottom - l.top - 2) / std::max(l.cellHeight, 1);
    verticalPlacement_ = PlaceScrollBar(count, page, r1_, R);
    vertical_->setGeometry(l.right + 4, l.top - 2, kScrollRoom, l.bottom - l.top + 4);
    vertical_->setRange(1, verticalPlacement_.maximum);
    vertical_->setValue(verticalPlacement_.position);
    vertical_->show();
  } else {
    vertical_->hide();
  }
  if (l.horizontalBar > 0) {
    const int count = l.cellWidth > 0 ? C : C / l.columnsPerPixel;
    const int page = (l.right - l.left - 2) / std::max(l.cellWidth, 1);
    horizontalPlacement_ = PlaceScrollBar(count, page, c1_, C);
    horizontal_->setGeometry(l.left - 2, l.bottom + 2, l.right - l.left + 4, 10);
    horizontal_->setRange(1, horizontalPlacement_.maximum);
    horizontal_->setValue(horizontalPlacement_.position);
    horizontal_->show();
  } else {
    horizontal_->hide();
  }
  placingBars_ = false;
}

// A bar moved to `value`: the visible rows (columns) keep their span and start at the line the
// bar's scale gives.
void CGraphicView::scrolled(bool vertical, int value) {
  if (placingBars_) return;
  if (vertical) {
    const int span = r2_ - r1_;
    const int first = int(value * verticalPlacement_.scale);
    setVisible(first, first + span, c1_, c2_);
    // Near the end setVisible cuts the range, so the start is moved back to restore the span:
    // 95..100 with a span of 19 becomes 81..100. The repaint comes later and sees the corrected
    // start.
    if (r2_ - r1_ < span) r1_ = std::max(1, r2_ - span);
  } else {
    const int span = c2_ - c1_;
    const int first = int(value * horizontalPlacement_.scale);
    setVisible(r1_, r2_, first, first + span);
    if (c2_ - c1_ < span) c1_ = std::max(1, c2_ - span);
  }
}

// A single cell cannot be enlarged further. The point must also lie in the picture, which keeps
// zoom from dividing by the zero height and width of a layout that is too small.
bool CGraphicView::canZoomIn(QPoint at) const {
  const int nR = r2_ - r1_ + 1, nC = c2_ - c1_ + 1;
  return (nR > 1 || nC > 1) && Layout(size()).contains(at);
}

bool CGraphicView::canZoomOut(QPoint at) const {
  return canViewAll() && Layout(size()).contains(at);
}

bool CGraphicView::canViewAll() const {
  return r2_ - r1_ + 1 < matrix_.rows || c2_ - c1_ + 1 < matrix_.columns;
}

namespace {

// The new first and last line of a zoom around `centre` to the span `span` in 1..total.
std::pair<int, int> zoomedRange(int centre, int span, int total) {
  int first = centre - span / 2;
  int last = std::max(first, first + span - 1);
  if (first < 1) {
    last = std::min(last - first + 1, span);
    first = 1;
  } else if (last > total) {
    last = total;
    first = total - span + 1;
  }
  return {first, last};
}

// Halves the span or grows it by half, then makes it even: 10 becomes 4 going in and 16 going out.
// The second operand makes sure that 1 grows to 2. Going in, 2 and 3 become 0, which zoomedRange
// shows as one line.
int zoomedSpan(int span, bool in) {
  if (in) {
    const int s = std::min(span / 2, span - 1);
    return s - s % 2;
  }
  const int s = std::max(3 * span / 2, span + 1);
  return s + s % 2;
}

}  // namespace

void CGraphicView::zoom(QPoint at, bool in) {
  const PictureLayout l = Layout(size());
  if (!(in ? canZoomIn(at) : canZoomOut(at))) return;
  const int nR = r2_ - r1_ + 1, nC = c2_ - c1_ + 1;
  // The point's share of the picture height picks the row: 101 pixels down in 202, with 100 rows
  // shown, is row r1_ + 50.
  const int cr = r1_ + (at.y() - l.top) * nR / (l.bottom - l.top);
  const int cc = c1_ + (at.x() - l.left) * nC / (l.right - l.left);
  const auto [r1, r2] = zoomedRange(cr, zoomedSpan(nR, in), matrix_.rows);
  const auto [c1, c2] = zoomedRange(cc, zoomedSpan(nC, in), matrix_.columns);
  setVisible(r1, r2, c1, c2);
}

void CGraphicView::ZoomIn(QPoint at) {
  zoom(at, true);
}

void CGraphicView::ZoomOut(QPoint at) {
  zoom(at, false);
}

void CGraphicView::ViewAll() {
  if (canViewAll()) setVisible(1, matrix_.rows, 1, matrix_.columns);
}

void CGraphicView::ZoomToBand(QPoint from, QPoint to) {
  const PictureLayout l = Layout(size());
  if (l.tooSmall || l.right <= l.left || l.bottom <= l.top) return;
  // The drag may run in any direction, so the corners are sorted first.
  const QRect band(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                   QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
  const int nR = r2_ - r1_ + 1, nC = c2_ - c1_ + 1;
  const double width = l.right - l.left, height = l.bottom - l.top;
  // Pixel offsets become columns by proportion: 20 and 60 pixels into a 202 pixel picture of
  // columns 1..100 give 10 and 30. A band may reach outside the picture, hence the limits here and
  // the clamping in setVisible.
  int c2 = std::min(matrix_.columns, int((band.right() - l.left) / width * nC + c1_));
  const int c1 = std::max(1, int((band.left() - l.left) / width * nC + c1_));
  int r2 = std::min(matrix_.rows, int((band.bottom() - l.top) / height * nR + r1_));
  const int r1 = std::max(1, int((band.top() - l.top) / height * nR + r1_));
  c2 = std::max(c2, c1);
  r2 = std::max(r2, r1);
  setVisible(r1, r2, c1, c2);
}

// Each command's number travels as its action's data; openMenu reads it back from the chosen
// action and passes it to OnCommand.
std::unique_ptr<QMenu> CGraphicView::MenuAt(QPoint at) {
  auto menu = std::make_unique<QMenu>(this);
  const auto add = [&](const char *text, int command, bool enabled) {
    QAction *action = menu->addAction(QString::fromLatin1(text));
    action->setData(command);
    action->setEnabled(enabled);
    return action;
  };
  add("Zoom In", kZoomIn, canZoomIn(at));
  add("Zoom Out", kZoomOut, canZoomOut(at));
  add("View All", kViewAll, canViewAll());
  menu->addSeparator();
  const auto toggle = [&](const char *text, int command, bool on) {
    QAction *action = add(text, command, true);
    action->setCheckable(true);
    action->setChecked(on);
  };
  toggle("Row Names", kRowNames, showRowNames_);
  toggle("Var Names", kVarNames, showColumnNames_);
  toggle("Scroll Bars", kScrollBars, showScrollBars_);
  return menu;
}

// The point matters only to the two zooms. The toggles ask for a repaint themselves, while the
// zooms do so through setVisible; unknown numbers are ignored.
void CGraphicView::OnCommand(int command, QPoint at) {
  switch (command) {
    case kZoomIn:
      return ZoomIn(at);
    case kZoomOut:
      return ZoomOut(at);
    case kViewAll:
      return ViewAll();
    case kRowNames:
      showRowNames_ = !showRowNames_;
      break;
    case kVarNames:
      showColumnNames_ = !showColumnNames_;
      break;
    case kScrollBars:
      showScrollBars_ = !showScrollBars_;
      break;
    default:
      return;
  }
  update();
}

// The command acts at the point the menu was opened for, not where the pointer is when an item is
// chosen.
void CGraphicView::openMenu(QPoint at) {
  std::unique_ptr<QMenu> menu = MenuAt(at);
  QPointer<CGraphicView> alive(this);
  QAction *chosen = menu->exec(mapToGlobal(at));
  if (alive && chosen) OnCommand(chosen->data().toInt(), at);
}

void CGraphicView::contextMenuEvent(QContextMenuEvent *event) {
  const PictureLayout l = Layout(size());
  openMenu(event->reason() == QContextMenuEvent::Mouse
               ? event->pos()
               : QPoint((l.left + l.right) / 2, (l.top + l.bottom) / 2));
}

// Shift+F10 and the menu key open the menu at the picture's centre.
void CGraphicView::keyPressEvent(QKeyEvent *event) {
  if (!IsContextMenuKey(event)) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  const PictureLayout l = Layout(size());
  openMenu(QPoint((l.left + l.right) / 2, (l.top + l.bottom) / 2));
}

void CGraphicView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !Layout(size()).contains(event->pos())) return;
  dragging_ = true;
  dragStart_ = event->pos();
  // Cleared so that a click without a move leaves the band null, and the release then zooms
  // nothing.
  band_ = QRect();
}

void CGraphicView::mouseMoveEvent(QMouseEvent *event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  band_ = QRect(dragStart_, event->pos());
}

void CGraphicView::mouseReleaseEvent(QMouseEvent *event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  if (band_.isNull()) return;
  ZoomToBand(band_.topLeft(), band_.bottomRight());
  band_ = QRect();
}

// Everything is gathered in a local matrix first, so a failure returns false with the current
// picture untouched.
bool CGraphicView::LoadFromEngine(WORKAREA *work, TPOTYPE *tpo) {
  const auto value = [&](int32_t code) {
    const int32_t get = 0;
    double dvalue = 0.0;
    int32_t ivalue = 0;
    LINKTOTARP(work, tpo, &get, &code, &dvalue, &ivalue);
    return ivalue;
  };
  PictureMatrix m;
  m.columns = value(67);
  m.rows = value(68);
  int32_t valuesBlock = value(52), rowsBlock = value(53), startsBlock = value(54);
  WORKAREA *values = nullptr, *rows = nullptr, *starts = nullptr;
  GETBLKADDR(work, tpo, &valuesBlock, &values);
  GETBLKADDR(work, tpo, &rowsBlock, &rows);
  GETBLKADDR(work, tpo, &startsBlock, &starts);
  if (m.rows < 1 || m.columns < 1 || !values || !rows || !starts) return false;
  m.columnStarts.assign(starts, starts + m.columns + 1);
  // The sign of a start is dropped before the last one is used for the entry count: a last start
  // of 4 means 3 entries.
  for (int32_t &start : m.columnStarts) start = std::abs(start);
  const auto entries = size_t(std::max(m.columnStarts.back() - 1, 0));
  m.entryRows.assign(rows, rows + entries);
  m.values.resize(entries);
  // The block is addressed as WORKAREA but holds doubles, so the bytes are copied rather than the
  // elements converted.
  if (entries > 0) std::memcpy(m.values.data(), values, entries * sizeof(double));
  // A maximized objective is stored with the opposite sign.
  if (value(65) == 1) {
    const int objective = value(27);
    for (size_t k = 0; k < entries; ++k) {
      if (std::abs(m.entryRows[k]) == objective) m.values[k] = -m.values[k];
    }
  }
  // Kind 1 fetches the column names, kind 0 the row names. The names stand end to end in one text,
  // with the end offset of each: "COSTX1" with ends 4 and 6 gives "COST" and "X1". On a nonzero
  // status the list stays empty.
  for (const int32_t kind : {1, 0}) {
    int32_t chars = 0, ends = 0, count = 0, longest = 0, status = 0;
    GETNOPT(work, tpo, &kind, &chars, &ends, &count, &longest, &status);
    WORKAREA *text = nullptr, *endAt = nullptr;
    GETBLKADDR(work, tpo, &chars, &text);
    GETBLKADDR(work, tpo, &ends, &endAt);
    QStringList names;
    if (status == 0 && text && endAt) {
      const char *letters = reinterpret_cast<const char *>(text);
      int32_t from = 0;
      for (int32_t i = 0; i < count; ++i) {
        names.append(QString::fromLatin1(letters + from, endAt[i] - from));
        from = endAt[i];
      }
    }
    // Released only after the names are copied, and on failure as well.
    RLSBLK(tpo, &chars);
    RLSBLK(tpo, &ends);
    (kind == 1 ? m.columnNames : m.rowNames) = names;
  }
  // The copy numbers the objective as row 1 before the constraints that the generated count
  // holds, so its rows are those it names.
  m.rows = std::max<int32_t>(m.rows, int32_t(m.rowNames.size()));
  setMatrix(std::move(m));
  return true;
}

CChildFrameGraph *OpenPictureWindow(CMainFrame *frame, const QString &title) {
  auto *window = new CChildFrameGraph;
  auto *view = new CGraphicView;
  window->setWidget(view);
  EngineState &engine = CTARPOApp::instance()->engine();
  // Loading comes before the window joins the frame, so a failure leaves no empty window behind.
  if (!engine.state() || !view->LoadFromEngine(engine.work(), engine.state())) {
    delete window;
    return nullptr;
  }
  const QString type = WindowTypeName(kPictureKind);
  window->setWindowTitle(title.isEmpty() ? type : type + QStringLiteral(" - ") + title);
  frame->AddDocumentWindow(window);
  window->show();
  return window;
}
