#ifndef KXQARGDESCPROXYDELEGATE_H
#define KXQARGDESCPROXYDELEGATE_H

#include <QMap>
#include <QStyledItemDelegate>

/// Column 8: separators, and the word-wrapping description delegate.
class KxQArgDescProxyDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  explicit KxQArgDescProxyDelegate(QObject *parent = nullptr);
  ~KxQArgDescProxyDelegate() override;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QStyledItemDelegate *delegateForIndex(const QModelIndex &index) const;
  void setWrapWidth(int width) { myWrapWidth = width; }
  int wrapWidth() const { return myWrapWidth; }

private:
  mutable QMap<int, QStyledItemDelegate *> myDelegates;
  int myWrapWidth;
};

#endif // KXQARGDESCPROXYDELEGATE_H
