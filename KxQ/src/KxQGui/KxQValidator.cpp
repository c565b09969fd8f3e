#include "KxQGui/KxQValidator.h"

#include "KxQCore/KxQConfigArg.h"

KxQValidator::KxQValidator(bool paramPlaceholderAllowed, QObject *parent)
    : QValidator(parent), myIsParamPlaceholderAllowed(paramPlaceholderAllowed)
{
}

KxQValidator::~KxQValidator() = default;

bool KxQValidator::isParamPlaceholderText(const QString &text)
{
  if (text.isEmpty() || text == QLatin1String("$"))
    return true;
  return KxQConfigArg::isParamPlaceholder(text);
}

QValidator::State KxQValidator::validate(QString &text, int &) const
{
  if (!isParamPlaceholderText(text))
    return Invalid;
  return text.size() < 2 ? Intermediate : Acceptable;
}

void KxQValidator::fixup(QString &) const {}

bool KxQValidator::isParamPlaceholderAllowed() const
{
  return myIsParamPlaceholderAllowed;
}

void KxQValidator::setParamPlaceholderAllowed(bool isAllowed)
{
  myIsParamPlaceholderAllowed = isAllowed;
}
