#ifndef KXQARGCOLORDELEGATE_H
#define KXQARGCOLORDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>

class KxQColorEditBox;

/// RGB colours: a swatch with its "0x" text, edited in a colour box.
class KxQArgColorDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgColorDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

protected slots:
  void onColorChanged();

private:
  /// The box's text as an RGB number when it differs from the last one.
  bool changedColor(uint *rgb) const;

  QColor myColor;
  mutable QString myColorText;
  mutable QPointer<KxQColorEditBox> myColorEditBox;
  mutable QPersistentModelIndex myEditIndex;
};

#endif // KXQARGCOLORDELEGATE_H
