#ifndef KXQARGMAPCOORDTYPELISTDELEGATE_H
#define KXQARGMAPCOORDTYPELISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

/// Display names of the map object types of the hint.
class KxQArgMapCoordTypeListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgMapCoordTypeListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
  QStringList choices(const QModelIndex &index) const;
};

#endif // KXQARGMAPCOORDTYPELISTDELEGATE_H
