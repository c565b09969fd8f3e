#ifndef KXQARGCHOICESLISTDELEGATE_H
#define KXQARGCHOICESLISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

/// The choices of a "Choices:" hint, separated by ";;".
class KxQArgChoicesListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgChoicesListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
};

#endif // KXQARGCHOICESLISTDELEGATE_H
