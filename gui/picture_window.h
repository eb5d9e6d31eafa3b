// The matrix picture window (type 13, "Tarpo Matrix Picture"): the nonzero pattern of the
// generated model as a grid of cells coloured by the coefficient's sign (blue positive, red
// negative, magenta where both fall on one pixel, black nonlinear), row names on the left and
// variable names above. A context menu (right click, Shift+F10 or the menu key) zooms in and out
// around its point and shows all; a rubber band drawn with the left button zooms to its area;
// two small scroll bars move the visible part.
#ifndef GUI_PICTURE_WINDOW_H
#define GUI_PICTURE_WINDOW_H

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "tarpf.h"

class CChildFrameGraph;
class CMainFrame;
class QMenu;
class QScrollBar;

// The matrix column by column: entry rows (negative for a nonlinear entry, its absolute value
// the row), one-based column starts (C + 1 of them) and the values, with the names.
struct PictureMatrix {
  int32_t rows = 0;
  int32_t columns = 0;
  std::vector<int32_t> entryRows;
  std::vector<int32_t> columnStarts;
  std::vector<double> values;
  QStringList rowNames;
  QStringList columnNames;
};

// The layout of one paint for the client size and the visible ranges.
struct PictureLayout {
  bool tooSmall = false;
  int cellHeight = 0;    // K; 0 when several rows share a pixel
  int rowsPerPixel = 1;  // V when K is 0
  int cellWidth = 0;     // O; 0 when several columns share a pixel
  int columnsPerPixel = 1;
  int verticalBar = 0;       // sv: room of the vertical scroll bar
  int horizontalBar = 0;     // sh
  int rowNameWidth = 0;      // b
  int columnNameHeight = 0;  // Q
  QFont rowFont;
  QFont columnFont;
  int x0 = 0;
  int y0 = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(QPoint p) const {
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
  }
};

// The position and range of a scroll bar over `count` logical lines of which `first` is the
// first shown and `page` fit: the maximum (at most 32767), the scale of one bar step in lines
// and the bar's position.
struct ScrollPlacement {
  int maximum = 1;
  double scale = 1.0;
  int position = 1;
};
ScrollPlacement PlaceScrollBar(int count, int page, int first, int total);

class CGraphicView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 200;
  static constexpr int kMinHeight = 100;
  enum Command {
    kZoomIn = 50001,
    kZoomOut = 50002,
    kViewAll = 50003,
    kRowNames = 50004,
    kVarNames = 50005,
    kScrollBars = 50006,
  };

  explicit CGraphicView(QWidget *parent = nullptr);
  ~CGraphicView() override;

  // The model to show, all rows and columns visible.
  void setMatrix(PictureMatrix matrix);
  const PictureMatrix &matrix() const { return matrix_; }
  // Fills the matrix from the engine's copy of the generated model; false without one.
  bool LoadFromEngine(WORKAREA *work, TPOTYPE *tpo);

  PictureLayout Layout(QSize client) const;
  // The picture of a client area of that size.
  QImage Render(QSize client) const;

  int firstRow() const { return r1_; }
  int lastRow() const { return r2_; }
  int firstColumn() const { return c1_; }
  int lastColumn() const { return c2_; }
  void setVisible(int r1, int r2, int c1, int c2);
  // The zoom commands at a point of the client area (nothing outside the picture).
  void ZoomIn(QPoint at);
  void ZoomOut(QPoint at);
  void ViewAll();
  // Zooms to the band drawn from `from` to `to` (any corner order).
  void ZoomToBand(QPoint from, QPoint to);
  bool canZoomIn(QPoint at) const;
  bool canZoomOut(QPoint at) const;
  bool canViewAll() const;
  bool showRowNames() const { return showRowNames_; }
  bool showColumnNames() const { return showColumnNames_; }
  bool showScrollBars() const { return showScrollBars_; }
  // The context menu at a point, its items enabled and checked by the view's state; the chosen
  // command is run.
  std::unique_ptr<QMenu> MenuAt(QPoint at);
  void OnCommand(int command, QPoint at);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  void zoom(QPoint at, bool in);
  void placeScrollBars(const PictureLayout &layout);
  void scrolled(bool vertical, int value);
  void openMenu(QPoint at);

  PictureMatrix matrix_;
  int r1_ = 1, r2_ = 0, c1_ = 1, c2_ = 0;
  bool showRowNames_ = true;
  bool showColumnNames_ = true;
  bool showScrollBars_ = true;
  bool dragging_ = false;
  QPoint dragStart_;
  QRect band_;
  QScrollBar *vertical_;
  QScrollBar *horizontal_;
  ScrollPlacement verticalPlacement_;
  ScrollPlacement horizontalPlacement_;
  bool placingBars_ = false;
};

// Generates the engine's model and opens a picture window of it titled after `title`; null
// (and no window) when the engine holds no generated model.
CChildFrameGraph *OpenPictureWindow(CMainFrame *frame, const QString &title);

#endif
