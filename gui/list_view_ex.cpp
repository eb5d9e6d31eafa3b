/*
 * Paints the rows of a tree widget itself instead of leaving them to the base class. drawRow fills
 * the background, draws the cell texts, then the grid lines and the focus frame, so later parts
 * lie over earlier ones. The setters store a value and request a repaint, and the next drawRow
 * reads it. Cell positions are taken from the header at each paint, so moved or resized columns
 * are followed.
 */
#include "gui/list_view_ex.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {

// The longest text a cell is shortened from.
constexpr int kLongestCellText = 260;
const QString kEllipsis = QStringLiteral("...");

}  // namespace

QString TruncateWithEllipsis(const QFontMetrics &metrics, const QString &text, int width,
                             int margin) {
  if (text.isEmpty() || metrics.horizontalAdvance(text) + margin <= width) return text;
  // Cutting to 260 characters first limits the loop, which measures the text again for each
  // character it removes.
  QString kept = text.left(kLongestCellText);
  // With a width of 100 and a margin of 12, text and dots may take 88 pixels. The loop stops at
  // one character even if that is still too wide.
  while (kept.size() > 1 && metrics.horizontalAdvance(kept + kEllipsis) + margin > width) {
    kept.chop(1);
  }
  return kept + kEllipsis;
}

// The two colours are copied from the palette here and do not follow later palette changes; the
// highlight colours are read at each paint.
CListViewEx::CListViewEx(QWidget *parent)
    : QTreeWidget(parent),
      textColor_(palette().color(QPalette::Text)),
      textBackground_(palette().color(QPalette::Base)) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setFrameShape(QFrame::Box);
}

void CListViewEx::setClientWidthSelection(bool on) {
  clientWidthSelection_ = on;
  viewport()->update();
}

void CListViewEx::setShowSelectionAlways(bool on) {
  showSelectionAlways_ = on;
  viewport()->update();
}

void CListViewEx::setTextColor(const QColor &colour) {
  textColor_ = colour;
  viewport()->update();
}

void CListViewEx::setTextBackgroundColor(const QColor &colour) {
  textBackground_ = colour;
  viewport()->update();
}

QRect CListViewEx::columnRectangle(int column, const QRect &row) const {
  return QRect(header()->sectionViewportPosition(column), row.top(), header()->sectionSize(column),
               row.height());
}

QRect CListViewEx::rowRectangle(const QModelIndex &index) const {
  const QRect row = visualRect(index.siblingAtColumn(0));
  // The column shown last, which differs from the highest column number once columns have been
  // moved.
  const int last = header()->logicalIndex(header()->count() - 1);
  const QRect lastColumn = columnRectangle(last, row);
  int right = lastColumn.right();
  // QRect::right() is left + width - 1, so the last pixel of a 300-pixel viewport is 299.
  if (clientWidthSelection_) right = std::max(right, viewport()->width() - 1);
  return QRect(QPoint(header()->sectionViewportPosition(0), row.top()),
               QPoint(right, row.bottom()));
}

void CListViewEx::setGridLines(bool on) {
  gridLines_ = on;
  viewport()->update();
}

// A line under the row and one at the right edge of every column.
void CListViewEx::drawGridLines(QPainter *painter, const QRect &row) const {
  painter->setPen(palette().color(QPalette::Mid));
  painter->drawLine(row.bottomLeft(), row.bottomRight());
  for (int k = 0; k < columnCount(); ++k) {
    const QRect cell = columnRectangle(k, row);
    painter->drawLine(cell.topRight(), cell.bottomRight());
  }
}

bool CListViewEx::isHighlighted(const QModelIndex &index) const {
  return selectionModel()->isRowSelected(index.row(), index.parent()) &&
         (hasFocus() || showSelectionAlways_);
}

void CListViewEx::drawCell(QPainter *painter, const QRect &cell, const QString &text, int margin,
                           int inset, Qt::Alignment alignment) const {
  if (text.isEmpty()) return;
  const QString shown = TruncateWithEllipsis(painter->fontMetrics(), text, cell.width(), margin);
  // A shortened text starts at the left whatever the heading says, so its beginning stays in view.
  if (shown != text) alignment = Qt::AlignLeft;
  painter->drawText(cell.adjusted(inset, 0, -inset, 0),
                    int(alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                    shown);
}

// The base class's drawRow is not called, so anything a row is to show, such as an icon, has to be
// drawn here.
void CListViewEx::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const {
  const QRect row = rowRectangle(index).intersected(
      QRect(0, option.rect.top(), viewport()->width(), option.rect.height()));
  const bool highlighted = isHighlighted(index);
  painter->save();
  painter->fillRect(row, highlighted ? palette().color(QPalette::Highlight) : textBackground_);
  painter->setPen(highlighted ? palette().color(QPalette::HighlightedText) : textColor_);
  const QTreeWidgetItem *item = itemFromIndex(index);
  // Each column's cells follow its heading's alignment, left when it has none.
  for (int k = 0; k < columnCount(); ++k) {
    const QRect cell = columnRectangle(k, row);
    const auto format = Qt::Alignment(headerItem()->textAlignment(k)) & Qt::AlignHorizontal_Mask;
    const Qt::Alignment alignment = format ? format : Qt::AlignLeft;
    if (k == 0) {
      // Each margin is twice its inset (4 = 2 x 2, 12 = 2 x 6), so the shortening allows for the
      // space on both sides. Change them together.
      drawCell(painter, cell, item->text(0), kLabelMargin, kLabelInset, alignment);
    } else {
      drawCell(painter, cell, item->text(k), kCellMargin, kCellInset, alignment);
    }
  }
  if (gridLines_) drawGridLines(painter, row);
  // Without a current item, currentIndex().row() is -1 and no row gets the frame.
  if (index.row() == currentIndex().row() && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = row;
    focus.backgroundColor = palette().color(highlighted ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
  }
  painter->restore();
}

// Gaining or losing the focus changes which rows are highlighted.
void CListViewEx::focusInEvent(QFocusEvent *event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

void CListViewEx::focusOutEvent(QFocusEvent *event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}
