#include "KxQArgView/KxQLLongSpinBox.h"

#include <QLineEdit>

#include <limits>

KxQLLongSpinBox::KxQLLongSpinBox(QWidget *parent)
    : QAbstractSpinBox(parent), myMinimum(std::numeric_limits<qlonglong>::min()),
      myMaximum(std::numeric_limits<qlonglong>::max()), myValue(0)
{
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  lineEdit()->setText(textFromValue(myValue));
  connect(lineEdit(), &QLineEdit::textEdited, this, &KxQLLongSpinBox::onEditFinished);
}

QString KxQLLongSpinBox::textFromValue(qlonglong value) const
{
  return QString::number(value);
}

qlonglong KxQLLongSpinBox::valueFromText(const QString &text) const
{
  return text.toLongLong();
}

QValidator::State KxQLLongSpinBox::validate(QString &input, int &) const
{
  bool isOk = false;
  const qlonglong v = input.toLongLong(&isOk);
  return isOk && v >= myMinimum && v <= myMaximum ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled KxQLLongSpinBox::stepEnabled() const
{
  return StepUpEnabled | StepDownEnabled;
}

void KxQLLongSpinBox::stepBy(int steps)
{
  qlonglong next = 0;
  if (__builtin_add_overflow(myValue, static_cast<qlonglong>(steps), &next))
    next =
        steps > 0 ? std::numeric_limits<qlonglong>::max() : std::numeric_limits<qlonglong>::min();
  lineEdit()->setText(textFromValue(next));
  setValue(next);
}

void KxQLLongSpinBox::setValue(qlonglong val)
{
  if (val == myValue)
    return;
  lineEdit()->setText(textFromValue(val));
  myValue = val;
  emit valueChanged(val);
}

void KxQLLongSpinBox::onEditFinished()
{
  QString text = lineEdit()->text();
  int pos = 0;
  if (validate(text, pos) == QValidator::Acceptable)
    setValue(valueFromText(text));
  else
    lineEdit()->setText(textFromValue(myValue));
}
