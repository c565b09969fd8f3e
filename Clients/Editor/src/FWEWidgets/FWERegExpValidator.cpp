#include "FWEWidgets/FWERegExpValidator.h"

#include <algorithm>

FWERegExpValidator::FWERegExpValidator(const QRegExp &regExp, QObject *parent)
    : QRegExpValidator(regExp, parent)
{
}

FWERegExpValidator::~FWERegExpValidator() = default;

QValidator::State FWERegExpValidator::validate(QString &input, int &pos) const
{
  input = input.simplified();
  pos = std::min(pos, static_cast<int>(input.size()));
  return QRegExpValidator::validate(input, pos);
}
