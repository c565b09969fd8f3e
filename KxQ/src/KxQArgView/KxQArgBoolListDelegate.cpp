#include "KxQArgView/KxQArgBoolListDelegate.h"

#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"

#include <QComboBox>

KxQArgBoolListDelegate::KxQArgBoolListDelegate(QObject *parent) : KxQArgComboBoxBaseDelegate(parent)
{
  setMissingValueIconEnabled(false);
}

QString KxQArgBoolListDelegate::normalizedBoolText(const QString &text)
{
  if (text.startsWith(QLatin1Char('t'), Qt::CaseInsensitive))
    return QStringLiteral("True");
  if (text.startsWith(QLatin1Char('f'), Qt::CaseInsensitive))
    return QStringLiteral("False");
  return text;
}

QString KxQArgBoolListDelegate::cellText(const QModelIndex &index) const
{
  return normalizedBoolText(KxQArgComboBoxBaseDelegate::cellText(index));
}

QString KxQArgBoolListDelegate::valueText(const QModelIndex &index) const
{
  return normalizedBoolText(KxQArgComboBoxBaseDelegate::valueText(index));
}

void KxQArgBoolListDelegate::fillComboBox(QComboBox *comboBox, const QModelIndex &) const
{
  comboBox->insertItem(comboBox->count(), KxQConfigArg::boolToString(false), false);
  comboBox->insertItem(comboBox->count(), KxQConfigArg::boolToString(true), true);
}
