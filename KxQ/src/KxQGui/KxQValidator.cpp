#include "KxQGui/KxQValidator.h"

KxQValidator::KxQValidator(bool paramPlaceholderAllowed, QObject* parent)
  : QValidator(parent), myIsParamPlaceholderAllowed(paramPlaceholderAllowed)
{
}

KxQValidator::~KxQValidator() = default;

bool KxQValidator::isParamPlaceholderText(const QString& text)
{
  if (text.isEmpty() || text == QLatin1String("$"))
    return true;
  return text.size() == 2 && text.at(0) == QLatin1Char('$') && text.at(1).isDigit();
}

int KxQValidator::paramPlaceholderNumber(const QString& text)
{
  if (text.size() != 2 || text.at(0) != QLatin1Char('$') || !text.at(1).isDigit())
    return -1;
  return text.at(1).digitValue();
}

QString KxQValidator::paramPlaceholder(int n)
{
  return QStringLiteral("$%1").arg(n);
}

QValidator::State KxQValidator::validate(QString& text, int&) const
{
  if (!isParamPlaceholderText(text))
    return Invalid;
  return text.size() < 2 ? Intermediate : Acceptable;
}

void KxQValidator::fixup(QString&) const
{
}

bool KxQValidator::isParamPlaceholderAllowed() const
{
  return myIsParamPlaceholderAllowed;
}

void KxQValidator::setParamPlaceholderAllowed(bool isAllowed)
{
  myIsParamPlaceholderAllowed = isAllowed;
}
