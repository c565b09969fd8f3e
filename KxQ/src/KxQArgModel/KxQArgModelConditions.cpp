// Display conditions: "Visible:" and "Editable:" parts of a display hint
// that tie a row to the value of a sibling.

#include "KxQArgModel/KxQArgModel.h"

#include "KxQCore/KxQArgParamLink.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "base/KxUtil.h"

#include <QtDebug>

#include <cmath>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModel";

const QString VISIBLE_PREFIX = QStringLiteral("Visible:");
const QString EDITABLE_PREFIX = QStringLiteral("Editable:");
const QString HINT_SEPARATOR = QStringLiteral("&&");
const char *const OPERATORS[] = {">", "!=", "="};

enum Operator
{
  GREATER = 0,
  NOT_EQUAL = 1,
  EQUAL = 2
};

/// The comparison value of a condition, converted for the watched type.
void convertComparison(KxQArgParamLink *link, int type, const QString &text)
{
  bool ok = false;
  link->myValueType = 0;
  switch (type)
  {
  case KxConfigArg::INT:
  {
    const int v = text.toInt(&ok, 10);
    link->myValue = ok ? QVariant(v) : QVariant();
    link->myValueType = type;
    break;
  }
  case KxConfigArg::DOUBLE:
  {
    const double v = KxQ::toDouble(text, &ok);
    link->myValue = ok ? QVariant(v) : QVariant();
    link->myValueType = type;
    break;
  }
  case KxConfigArg::LLONG:
  {
    const qlonglong v = text.toLongLong(&ok, 10);
    link->myValue = ok ? QVariant(v) : QVariant();
    link->myValueType = type;
    break;
  }
  case KxConfigArg::STRING:
  case KxConfigArg::BOOL:
    link->myValue = text;
    link->myValueType = type;
    break;
  default:
    link->myValue = QVariant();
    break;
  }
}

/// Whether a condition link holds for the watched parameter's value.
bool testLink(const KxQArgParamLink *link, const KxConfigArg *watched)
{
  const double eps = KxUtil::epsilon();
  const QVariant &c = link->myValue;
  switch (watched->getType())
  {
  case KxConfigArg::INT:
  {
    if (!c.isValid())
      return true;
    const int v = watched->getInt();
    const int w = c.toInt();
    return link->myOperator == EQUAL ? v == w : link->myOperator == NOT_EQUAL ? v != w : v > w;
  }
  case KxConfigArg::DOUBLE:
  case KxConfigArg::LLONG:
  {
    if (!c.isValid())
      return true;
    bool ok = false;
    const double w = watched->getType() == KxConfigArg::DOUBLE ? KxQ::toDouble(c.toString(), &ok)
                                                               : double(c.toLongLong(&ok));
    if (!ok)
      return true;
    const double v = watched->getType() == KxConfigArg::DOUBLE ? watched->getDouble()
                                                               : double(watched->getLLong());
    const bool equal = std::fabs(v - w) <= eps;
    return link->myOperator == EQUAL       ? equal
           : link->myOperator == NOT_EQUAL ? !equal
                                           : (equal || v > w);
  }
  case KxConfigArg::STRING:
  {
    const bool equal =
        KxUtil::compareNoCase(watched->getString(), c.toString().toUtf8().constData()) == 0;
    return link->myOperator == EQUAL ? equal : link->myOperator == NOT_EQUAL ? !equal : true;
  }
  case KxConfigArg::BOOL:
  {
    const bool equal = watched->getBool() == c.toBool();
    return link->myOperator == EQUAL ? equal : link->myOperator == NOT_EQUAL ? !equal : true;
  }
  default:
    return true;
  }
}
} // namespace

bool KxQArgModel::valueDisplayHint(const KxConfigArg *arg, QString *hint)
{
  if (!KXQ_ASSERT_TEXT(hint != nullptr, "(valueDisplayHint != NULL)", UNIT) || arg == nullptr)
    return false;
  const QString text = QString::fromUtf8(arg->getDisplayHint());
  if (text.isEmpty())
    return false;
  for (const QString &part : text.split(HINT_SEPARATOR))
  {
    if (!part.startsWith(VISIBLE_PREFIX) && !part.startsWith(EDITABLE_PREFIX))
    {
      *hint = part;
      return true;
    }
  }
  return false;
}

bool KxQArgModel::conditionFromHint(const KxConfigArg *arg, QString *condition, int which)
{
  if (arg == nullptr || condition == nullptr)
    return false;
  const QString text = QString::fromUtf8(arg->getDisplayHint());
  if (text.isEmpty())
    return false;
  const QString &wanted = which == 0 ? VISIBLE_PREFIX : EDITABLE_PREFIX;
  for (const QString &part : text.split(HINT_SEPARATOR))
  {
    if (part.startsWith(wanted))
    {
      *condition = part.mid(wanted.length());
      return true;
    }
  }
  return false;
}

QVariant KxQArgModel::visibleData(const QModelIndex &index) const
{
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "mutableArg != NULL", UNIT))
    return true;
  switch (arg->getType())
  {
  case KxConfigArg::INVALID:
  case KxConfigArg::FUNCTOR:
  case KxConfigArg::DESCRIPTION_HOLDER:
  case KxConfigArg::STRING_HOLDER:
    return false;
  default:
    break;
  }
  QString condition;
  if (!conditionFromHint(arg, &condition, 0))
    return true;
  return evaluateCondition(index, arg, condition);
}

QVariant KxQArgModel::valueEditableData(const QModelIndex &index) const
{
  if (!myIsEditable)
    return false;
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "mutableArg != NULL", UNIT))
    return true;
  QString condition;
  if (!conditionFromHint(arg, &condition, 1))
    return true;
  return evaluateCondition(index, arg, condition);
}

bool KxQArgModel::evaluateCondition(const QModelIndex &index, KxConfigArg *arg,
                                    const QString &condition) const
{
  if (condition.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  KxQConfigArgUserData *observerUserData = KxQConfigArg::getOrCreateUserData(arg);
  if (!KXQ_ASSERT_TEXT(observerUserData != nullptr, "observerUserData != nullptr", UNIT))
    return true;
  int op = -1;
  for (int i = 0; i < 3; ++i)
  {
    if (condition.contains(QLatin1String(OPERATORS[i])))
    {
      op = i;
      break;
    }
  }
  if (op < 0)
    return true;
  const QStringList parts = condition.split(QLatin1String(OPERATORS[op]), Qt::KeepEmptyParts);
  if (parts.size() != 2)
    return true;
  const QString paramName = parts.at(0);
  const QString paramValue = parts.at(1);
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(paramName) && !KxQ::isStringEmpty(paramValue),
                       "!KxQ::isStringEmpty(paramName) && !KxQ::isStringEmpty(paramValue)", UNIT))
    return true;
  KxConfigArg *watched = argForIndex(findIndex(paramName, index.parent()));
  if (watched == nullptr || watched == arg)
    return true;

  KxQArgParamLink *link = KxQConfigArgUserData::findConditionLink(
      observerUserData->conditionLinks(), watched, paramValue, op);
  if (link == nullptr)
  {
    link = new KxQArgParamLink();
    link->myKind = KxQArgParamLink::CONDITION;
    link->myArg = watched;
    link->myOperator = op;
    link->myValueText = paramValue;
    convertComparison(link, watched->getType(), paramValue);
    KxQConfigArgUserData *subjectUserData = KxQConfigArg::getOrCreateUserData(watched);
    if (!KXQ_ASSERT_TEXT(subjectUserData != nullptr, "subjectUserData != NULL", UNIT))
    {
      delete link;
      return true;
    }
    observerUserData->conditionLinks().append(link);
    if (KxQConfigArgUserData::findObserverLink(subjectUserData->observerLinks(), arg) == nullptr)
    {
      auto *observer = new KxQArgParamLink();
      observer->myKind = KxQArgParamLink::OBSERVER;
      observer->myArg = arg;
      subjectUserData->observerLinks().append(observer);
    }
  }
  return testLink(link, watched);
}

void KxQArgModel::notifyObservers(KxConfigArg *arg, const QModelIndex &parent)
{
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (userData == nullptr)
    return;
  const KxQConfigArgUserData::LinkList links = userData->observerLinks();
  for (const KxQArgParamLink *link : links)
  {
    if (link->myArg == nullptr)
      continue;
    const QModelIndex valueIndex = findIndex(QString::fromUtf8(link->myArg->getName()), parent);
    if (valueIndex.isValid())
      emit dataChanged(valueIndex, valueIndex, QVector<int>());
  }
}
