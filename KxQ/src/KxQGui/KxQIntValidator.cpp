#include "KxQGui/KxQIntValidator.h"

#include "KxQCore/KxQGlobal.h"

#include <QIntValidator>

namespace
{
const char *UNIT = "KxQGui/KxQIntValidator";
} // namespace

KxQIntValidator::KxQIntValidator(int bottom, int top, bool paramPlaceholderAllowed, QObject *parent)
    : KxQValidator(paramPlaceholderAllowed, parent)
{
  myValidator = new QIntValidator(bottom, top, this);
  myValidator->setLocale(QLocale::c());
}

KxQIntValidator::~KxQIntValidator() = default;

QValidator::State KxQIntValidator::validate(QString &text, int &pos) const
{
  if (!KXQ_ASSERT(myValidator != NULL, UNIT))
    return Invalid;
  const State result = myValidator->validate(text, pos);
  if (result == Invalid && isParamPlaceholderAllowed())
    return KxQValidator::validate(text, pos);
  return result;
}

void KxQIntValidator::fixup(QString &text) const
{
  if (!KXQ_ASSERT(myValidator != NULL, UNIT))
    return;
  if (isParamPlaceholderAllowed() && isParamPlaceholderText(text))
    return;
  myValidator->fixup(text);
}

void KxQIntValidator::setRange(int bottom, int top)
{
  if (KXQ_ASSERT(myValidator != NULL, UNIT))
    myValidator->setRange(bottom, top);
}
