#ifndef KXQARGCOMBOBOXBASEDELEGATE_H
#define KXQARGCOMBOBOXBASEDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

#include <QPixmap>

class QComboBox;

/// Base of the parameters chosen from a list: a combo box filled by the
/// subclass, editable for placeholders, with a missing-value mark for an
/// empty required value.
class KxQArgComboBoxBaseDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgComboBoxBaseDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

  virtual QString valueText(const QModelIndex &index) const;
  virtual void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const = 0;
  virtual void setEditable(bool isEditable) { myIsEditable = isEditable; }
  virtual void setMissingValueIconEnabled(bool isEnabled);
  virtual void addSpecialItems(QComboBox *comboBox, const QModelIndex &index) const;

protected:
  /// Adds each choice as text and item data.
  static void addChoices(QComboBox *comboBox, const QStringList &choices);

  bool myIsEditable;
  QPixmap myMissingValuePixmap;
};

#endif // KXQARGCOMBOBOXBASEDELEGATE_H
