#ifndef KXQARGBASEDELEGATE_H
#define KXQARGBASEDELEGATE_H

#include <QStyledItemDelegate>

class KxQArgTreeView;

/// Base of every parameter delegate: paints a cell as rich text (bold and
/// italic from the cell font, search hits marked, read-only cells grey),
/// aligns numbers on their decimal point, draws the background and grid
/// line, sizes rows and commits an editor's value as soon as it changes.
class KxQArgBaseDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  /// The margin of the painted text on either side of a cell.
  static const int TEXT_MARGIN = 4;

  explicit KxQArgBaseDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  virtual void drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const;
  virtual void alignNumber(QStyleOptionViewItem *option, const QModelIndex &index,
                           const QVariant &alignment) const;
  virtual QStyleOptionViewItem styleOption(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const;
  virtual QStyle::State editorFlagsForIndex(QStyle::State state, const QModelIndex &index) const;
  virtual KxQArgTreeView *argTreeView(QWidget *widget) const;
  virtual void paintRichText(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const;
  virtual QString richText(const QModelIndex &index, const QStyleOptionViewItem &option,
                           int *lineCount) const;
  virtual void textLayoutSize(const QString &text, const QFont &font,
                              const QStyleOptionViewItem &option, int *lineCount, int *width) const;
  virtual bool isWordWrap() const;
  /// The text to show, as plain text.
  virtual QString cellText(const QModelIndex &index) const;
  /// Markup appended to the escaped cell text.
  virtual QString cellMarkup(const QModelIndex &index) const;
  /// The text as a cell of the option's rectangle shows it: whole, or cut
  /// with an ellipsis when the cell is too narrow.
  QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  /// The delegate that paints the cell's text: this one, or for a proxy the
  /// delegate of the row's kind.
  virtual const KxQArgBaseDelegate *textDelegate(const QModelIndex &index) const;
  /// A cut cell's tool tip is its whole text.
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

protected slots:
  void onValueChanged(int value);
  void onValueChanged(double value);
  void onValueChanged(const QString &value);

private:
  void commitSender();
  /// How far the decimal alignment moves the text to the right.
  int alignmentShift(const QStyleOptionViewItem &option, const QModelIndex &index,
                     const QVariant &alignment) const;
  void alignCell(QStyleOptionViewItem *option, const QModelIndex &index) const;
  int decorationWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  /// The cell text, elided to the option's rectangle when on one line.
  QString fittedText(const QModelIndex &index, const QStyleOptionViewItem &option) const;
};

#endif // KXQARGBASEDELEGATE_H
