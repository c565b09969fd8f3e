#include "KxQGui/KxQDoubleValidator.h"

#include "KxQCore/KxQGlobal.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQDoubleValidator";
} // namespace

KxQDoubleValidator::KxQDoubleValidator(double bottom, double top, int decimals,
                                       bool paramPlaceholderAllowed, QObject *parent)
    : KxQValidator(paramPlaceholderAllowed, parent)
{
  myValidatorPtr = new QDoubleValidator(bottom, top, decimals, this);
  // Numbers are C-locale texts whatever the user's locale.
  myValidatorPtr->setLocale(QLocale::c());
}

KxQDoubleValidator::~KxQDoubleValidator() = default;

QValidator::State KxQDoubleValidator::validate(QString &text, int &pos) const
{
  if (!KXQ_ASSERT(myValidatorPtr != NULL, UNIT))
    return Invalid;
  State result = myValidatorPtr->validate(text, pos);
  bool ok = false;
  if (result == Acceptable)
  {
    KxQ::toDouble(text, &ok);
    if (!ok)
      result = Intermediate;
  }
  if (result == Invalid && isParamPlaceholderAllowed())
    result = KxQValidator::validate(text, pos);
  qDebug() << "KxQDoubleValidator::validate()" << text << "=" << int(result);
  return result;
}

void KxQDoubleValidator::fixup(QString &text) const
{
  if (!KXQ_ASSERT(myValidatorPtr != NULL, UNIT))
    return;
  if (isParamPlaceholderAllowed() && isParamPlaceholderText(text))
    return;
  myValidatorPtr->fixup(text);
}

void KxQDoubleValidator::setRange(double bottom, double top, int decimals)
{
  if (KXQ_ASSERT(myValidatorPtr != NULL, UNIT))
    myValidatorPtr->setRange(bottom, top, decimals);
}
