// CListViewEx, the report list of the table windows: rows drawn by the view itself, so that a
// selected row is highlighted across all its columns and, with client-width selection, on to the
// right edge of the window, and cell texts that do not fit their column end in "...".
#ifndef GUI_LIST_VIEW_EX_H
#define GUI_LIST_VIEW_EX_H

#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <QTreeWidget>

// The text unchanged when it is empty or its width plus `margin` fits `width`; else its first
// characters (at least one) followed by "..." such that they and the margin fit, when any do.
QString TruncateWithEllipsis(const QFontMetrics &metrics, const QString &text, int width,
                             int margin);

class CListViewEx : public QTreeWidget {
  Q_OBJECT

 public:
  // The extra margins of the shortening and the insets of the drawn texts.
  static constexpr int kLabelMargin = 4;
  static constexpr int kLabelInset = 2;
  static constexpr int kCellMargin = 12;
  static constexpr int kCellInset = 6;

  explicit CListViewEx(QWidget *parent = nullptr);

  // The highlight of a row reaches the right edge of the window (on at creation).
  void setClientWidthSelection(bool on);
  bool clientWidthSelection() const { return clientWidthSelection_; }
  // The selection stays highlighted while the view has no keyboard focus (off at creation).
  void setShowSelectionAlways(bool on);
  bool showSelectionAlways() const { return showSelectionAlways_; }
  // The colours of the texts and of the rows that are not highlighted.
  void setTextColor(const QColor &colour);
  void setTextBackgroundColor(const QColor &colour);
  QColor textColor() const { return textColor_; }
  // Lines between the cells, drawn after each row's cells (off at creation).
  void setGridLines(bool on);
  bool gridLines() const { return gridLines_; }
  QColor textBackgroundColor() const { return textBackground_; }

  // The rectangle a row is highlighted in: from the left edge of the first column to the end of
  // the last, and with client-width selection at least to the right edge of the window.
  QRect rowRectangle(const QModelIndex &index) const;
  bool isHighlighted(const QModelIndex &index) const;

 protected:
  void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  void drawCell(QPainter *painter, const QRect &cell, const QString &text, int margin, int inset,
                Qt::Alignment alignment) const;
  QRect columnRectangle(int column, const QRect &row) const;
  void drawGridLines(QPainter *painter, const QRect &row) const;

  bool clientWidthSelection_ = true;
  bool showSelectionAlways_ = false;
  bool gridLines_ = false;
  QColor textColor_;
  QColor textBackground_;
};

#endif
