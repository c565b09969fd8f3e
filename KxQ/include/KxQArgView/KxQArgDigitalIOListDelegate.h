#ifndef KXQARGDIGITALIOLISTDELEGATE_H
#define KXQARGDIGITALIOLISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

/// The robot's digital input and output names; any text may be typed.
class KxQArgDigitalIOListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgDigitalIOListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
  QStringList choices(const QModelIndex &index) const;
  static bool wantsInputs(int flags) { return (flags & 3) != 0; }
  static bool wantsOutputs(int flags) { return (flags & 4) != 0; }
};

#endif // KXQARGDIGITALIOLISTDELEGATE_H
