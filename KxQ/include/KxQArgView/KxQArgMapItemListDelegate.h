#ifndef KXQARGMAPITEMLISTDELEGATE_H
#define KXQARGMAPITEMLISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

/// Tags of the map objects of the hint's types.
class KxQArgMapItemListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgMapItemListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
  QStringList choices(const QModelIndex &index) const;
};

#endif // KXQARGMAPITEMLISTDELEGATE_H
