#ifndef KXQARGTASKLISTDELEGATE_H
#define KXQARGTASKLISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

class KxQTaskData;

/// Names of the map's macros or routes in the hint's categories.
class KxQArgTaskListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgTaskListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
  QStringList choices(const QModelIndex &index) const;
  static bool taskMatches(KxQTaskData *task, const QStringList &categories, bool includeTemplates);
};

#endif // KXQARGTASKLISTDELEGATE_H
