#include "KxQGui/KxQDoubleSpinBoxValidator.h"

#include "KxQGui/KxQDoubleSpinBox.h"

KxQDoubleSpinBoxValidator::KxQDoubleSpinBoxValidator(double bottom, double top, int decimals,
                                                     bool paramPlaceholderAllowed,
                                                     KxQDoubleSpinBox *spinBox)
    : KxQDoubleValidator(bottom, top, decimals, paramPlaceholderAllowed, spinBox),
      mySpinBox(spinBox)
{
}

KxQDoubleSpinBoxValidator::~KxQDoubleSpinBoxValidator() = default;

QValidator::State KxQDoubleSpinBoxValidator::validate(QString &text, int &pos) const
{
  return validateBeforeSuffix(mySpinBox, text, pos,
                              [this](QString &number, int &numberPos)
                              { return KxQDoubleValidator::validate(number, numberPos); });
}

QValidator::State
KxQDoubleSpinBoxValidator::validateBeforeSuffix(const QDoubleSpinBox *spinBox, QString &text,
                                                int &pos, const NumberValidator &validateNumber)
{
  const QString suffix = spinBox != nullptr ? spinBox->suffix() : QString();
  const QString trimmed = suffix.trimmed();
  if (suffix.isEmpty())
    return validateNumber(text, pos);
  int cut = -1;
  if (text.size() >= suffix.size() && text.endsWith(suffix))
    cut = suffix.size();
  else if (text.endsWith(trimmed))
    cut = trimmed.size();
  if (cut >= 0)
  {
    const int numberLength = text.size() - cut;
    QString number = text.left(numberLength);
    int numberPos = pos;
    const State result = validateNumber(number, numberPos);
    pos = numberPos;
    text.replace(0, numberLength, number);
    return result;
  }
  State result = validateNumber(text, pos);
  const QString special = spinBox->specialValueText().trimmed();
  const QString typed = text.trimmed();
  if (result == Invalid && special.startsWith(typed))
    result = special.size() == typed.size() ? Acceptable : Intermediate;
  return result;
}
