#ifndef KXQARGBOOLLISTDELEGATE_H
#define KXQARGBOOLLISTDELEGATE_H

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"

/// Booleans: "False" and "True".
class KxQArgBoolListDelegate : public KxQArgComboBoxBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgBoolListDelegate(QObject *parent = nullptr);

  void fillComboBox(QComboBox *comboBox, const QModelIndex &index) const override;
  QString cellText(const QModelIndex &index) const override;
  QString valueText(const QModelIndex &index) const override;
  /// "True" for a text beginning with t or T, "False" for f or F.
  static QString normalizedBoolText(const QString &text);
};

#endif // KXQARGBOOLLISTDELEGATE_H
