// Editing, rows, copies, listeners and the robot of a parameter model.

#include "KxQArgModel/KxQArgModel.h"

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"

#include <QtDebug>

#include <cctype>
#include <set>
#include <string>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModel";

QString editArgName(const KxConfigArg *arg)
{
  return QString::fromUtf8(arg->getName());
}

/// A name as the parameter lists compare them: without regard to case.
std::string lowerArgName(const char *name)
{
  std::string lower(name);
  for (char &c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}
} // namespace

bool KxQArgModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
  if (role == SEARCH_SELECTED_ROLE)
    emit searchResultsSelectedChanged(QModelIndex(), value.toString());
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return false;
  switch (role)
  {
  case Qt::EditRole:
  case IGNORED_ROLE:
  case OWNER_ROBOT_ID_ROLE:
  case ROBOT_ID_ROLE:
  case USER_TEXT_ROLE:
  case EDITABLE_ROLE:
  case SEARCH_RESULT_SELECTED_ROLE:
  case MODIFIED_ROLE:
  case TEMPLATE_MODE_ROLE:
  case NUMERIC_ALIGNMENT_ROLE:
  case CAN_REQUEST_DEFAULTS_ROLE:
  case LISTENER_TRACKING_ROLE:
    break;
  default:
    return false;
  }
  bool done = false;
  const bool result = setModelWideData(index, value, role, &done);
  if (done)
    return result;

  if (!index.isValid())
    return false;
  const QVariant current = data(index, role);
  if (current.type() == value.type() && current == value)
    return false;
  KxConfigArg *arg = argForIndex(index);
  if (arg == nullptr)
  {
    qDebug() << "KxQArgModel::setData() cannot find arg at index" << index
             << "curValue = " << current << "value = " << value;
    return false;
  }
  switch (role)
  {
  case Qt::EditRole:
    return setValueData(index, arg, value);
  case USER_TEXT_ROLE:
    if (KxQConfigArgUserData *userData = KxQConfigArg::getOrCreateUserData(arg))
    {
      userData->setUserText(value.toString());
      return true;
    }
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    return false;
  case MODIFIED_ROLE:
    if (value.toBool() == arg->isModified())
      return false;
    arg->setModified(value.toBool());
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), COLUMN_COUNT - 1));
    return true;
  default:
    return false;
  }
}

bool KxQArgModel::setModelWideData(const QModelIndex &index, const QVariant &value, int role,
                                   bool *done)
{
  *done = true;
  bool ok = false;
  switch (role)
  {
  case OWNER_ROBOT_ID_ROLE:
  {
    const int id = value.toInt(&ok);
    if (ok && id != myOwnerRobotId)
    {
      myOwnerRobotId = id;
      if (myArgTaskModel != nullptr)
        setArgTaskModelData(id, ARG_TASK_OWNER_ROBOT_ID);
      emitAllDataChanged();
      return true;
    }
    break;
  }
  case ROBOT_ID_ROLE:
  {
    const int id = value.toInt(&ok);
    if (ok)
      setRobotId(id);
    break;
  }
  case EDITABLE_ROLE:
  case CAN_REQUEST_DEFAULTS_ROLE:
  case LISTENER_TRACKING_ROLE:
  {
    bool &flag = role == EDITABLE_ROLE               ? myIsEditable
                 : role == CAN_REQUEST_DEFAULTS_ROLE ? myIsDefaultsRequestable
                                                     : myIsListenerTracking;
    if (flag != value.toBool())
    {
      flag = value.toBool();
      emitAllDataChanged();
      return false;
    }
    break;
  }
  case SEARCH_RESULT_SELECTED_ROLE:
    emit searchResultsSelectedChanged(index, value.toString());
    return true;
  case TEMPLATE_MODE_ROLE:
    myIsTemplateMode = value.toBool();
    return true;
  case NUMERIC_ALIGNMENT_ROLE:
  {
    // The root has no column, so no record.
    const int column = index.column();
    if (!index.isValid() || column < 0 || column >= COLUMN_COUNT)
      return false;
    NumericAlignmentType record;
    if (value.canConvert<NumericAlignmentType>())
      record = value.value<NumericAlignmentType>();
    myAlignment[column] = record;
    return true;
  }
  default:
    break;
  }
  *done = false;
  return false;
}

bool KxQArgModel::setValueData(const QModelIndex &index, KxConfigArg *arg, const QVariant &value)
{
  const int column = index.column();
  if (column == DEFAULT_COLUMN)
  {
    KxQConfigArgUserData *userData = KxQConfigArg::getOrCreateUserData(arg);
    if (userData == nullptr)
      return false;
    userData->setDefaultValue(value);
  }
  else if (!KxQConfigArg::setValueFromVariant(arg, value, myIsTemplateMode))
    return false;

  if (myMapData != nullptr && KxQHooks::get().setMapEdited != nullptr)
    KxQHooks::get().setMapEdited(myMapData.data(), myMapDataCategory);
  qint64 n = 0;
  if (alignmentNumber(arg, &n))
    growAlignment(column, n);
  if (specialArgType(arg) != NONE)
    updateRefObject(index);
  arg->setModified(true);
  emit dataChanged(index, index, QVector<int>());
  notifyObservers(arg, index.parent());
  return true;
}

// ---------------------------------------------------------------------------
// Rows

bool KxQArgModel::addRow(KxConfigArg *arg, const QModelIndex &anyParent)
{
  const QModelIndex parent = firstColumn(anyParent);
  if (arg == nullptr)
    return false;
  if (!parent.isValid())
  {
    const int n = int(myArgs.size());
    beginInsertRows(QModelIndex(), n, n);
    myArgs.emplace_back();
    myArgs.back().copyAndDetach(*arg);
    endInsertRows();
    return true;
  }
  KxConfigArg *parentArg = argForIndex(parent);
  if (!KXQ_ASSERT((parentArg != NULL) && (parentArg->getType() == KxConfigArg::LIST), UNIT))
  {
    qDebug() << "KxQArgModel::addRow() failed to insert child row due to parent issues; parentArg="
             << (parentArg != nullptr ? parentArg->getName() : "")
             << " type=" << (parentArg != nullptr ? int(parentArg->getType()) : 0)
             << " count=" << (parentArg != nullptr ? int(parentArg->getArgCount()) : 0)
             << " index=" << parent << " arg=" << arg->getName();
    return false;
  }
  if (KxConfigArg *existing = parentArg->findArg(arg->getName()))
  {
    qDebug() << "KxQArgModel::addRow() updating child row because duplicate exists; parentArg="
             << parentArg->getName() << " type=" << int(parentArg->getType())
             << " count=" << int(parentArg->getArgCount()) << " arg=" << arg->getName()
             << " newValue=" << arg->toString().c_str();
    existing->setValue(*arg);
    const QModelIndex valueIndex = findIndex(editArgName(existing), parent);
    if (valueIndex.isValid())
      emit dataChanged(valueIndex, valueIndex);
    return true;
  }
  KxConfigArg copy;
  copy.copyAndDetach(*arg);
  const int c = int(parentArg->getArgCount());
  beginInsertRows(parent, c, c);
  const bool success = parentArg->addArg(copy);
  KXQ_ASSERT(success, UNIT);
  endInsertRows();
  return success;
}

bool KxQArgModel::addRows(const std::vector<const KxConfigArg *> &args,
                          const QModelIndex &anyParent)
{
  const QModelIndex parent = firstColumn(anyParent);
  KxConfigArg *parentArg = parent.isValid() ? argForIndex(parent) : nullptr;
  if (parentArg == nullptr || parentArg->getType() != KxConfigArg::LIST)
  {
    // addRow reports or handles these one by one.
    bool isAllAdded = true;
    for (const KxConfigArg *arg : args)
      isAllAdded = addRow(const_cast<KxConfigArg *>(arg), anyParent) && isAllAdded;
    return isAllAdded;
  }
  bool isAllAdded = true;
  size_t next = 0;
  while (next < args.size())
  {
    // The longest run of names new under the parent and within the run; a
    // name already there is handled as addRow does.
    std::set<std::string> runNames;
    size_t end = next;
    for (; end < args.size(); ++end)
    {
      const KxConfigArg *arg = args[end];
      if (arg == nullptr || parentArg->findArg(arg->getName()) != nullptr)
        break;
      if (arg->getName()[0] != '\0' && !runNames.insert(lowerArgName(arg->getName())).second)
        break;
    }
    if (end == next)
    {
      isAllAdded = addRow(const_cast<KxConfigArg *>(args[next]), parent) && isAllAdded;
      ++next;
      continue;
    }
    const int first = int(parentArg->getArgCount());
    beginInsertRows(parent, first, first + int(end - next) - 1);
    for (; next < end; ++next)
    {
      KxConfigArg copy;
      copy.copyAndDetach(*args[next]);
      const bool success = parentArg->addArg(copy);
      KXQ_ASSERT(success, UNIT);
      isAllAdded = success && isAllAdded;
    }
    endInsertRows();
  }
  return isAllAdded;
}

bool KxQArgModel::replaceRow(KxConfigArg *arg, const QModelIndex &argIndex)
{
  if (!KXQ_ASSERT(argIndex.isValid(), UNIT))
    return false;
  KxConfigArg *currentArg = argForIndex(argIndex);
  if (!KXQ_ASSERT(currentArg != NULL, UNIT) || arg == nullptr)
    return false;
  // arg may lie inside the row it replaces: take it out first.
  KxConfigArg replacement;
  replacement.copyAndDetach(*arg);

  const QModelIndex parent = argIndex.parent();
  KxConfigArg *parentArg = currentArg->getParent();
  KxConfigArg *target = currentArg;
  if (parentArg != nullptr)
    target = parentArg->findArg(replacement.getName());
  if (target == nullptr)
  {
    qDebug() << "KxQArgModel::replaceRow()" << replacement.getName() << "not replaced, no such row";
    return false;
  }
  const int row = rowOf(target);
  if (row < 0)
    return false;
  const QModelIndex targetIndex = index(row, 0, parent);
  const int oldCount = int(target->getArgCount());
  const int newCount = int(replacement.getArgCount());
  if (oldCount != newCount)
    qDebug() << "KxQArgModel::replaceRow()" << replacement.getName() << "rows deleted";

  // The children are new objects: the old ones leave, the new ones arrive.
  if (oldCount > 0)
  {
    releaseRowReferences(targetIndex, 0, oldCount - 1);
    beginRemoveRows(targetIndex, 0, oldCount - 1);
    while (target->getArgCount() > 0)
      target->removeArg(*target->getArg(target->getArgCount() - 1));
    endRemoveRows();
  }
  releaseRowReferences(parent, row, row);
  if (newCount > 0)
    beginInsertRows(targetIndex, 0, newCount - 1);
  if (parentArg != nullptr)
    parentArg->replaceArg(replacement);
  else
    target->copyAndDetach(replacement);
  if (newCount > 0)
    endInsertRows();
  emit dataChanged(index(row, 0, parent), index(row, COLUMN_COUNT - 1, parent));
  return true;
}

bool KxQArgModel::removeRow(int row, const QModelIndex &anyParent)
{
  const QModelIndex parent = firstColumn(anyParent);
  if (!KXQ_ASSERT(!parent.isValid() || (parent.model() == this), UNIT))
    return false;
  if (!KXQ_ASSERT((row >= 0) && (row < rowCount(parent)), UNIT))
    return false;
  releaseRowReferences(parent, row, row);
  bool result = true;
  beginRemoveRows(parent, row, row);
  if (parent.isValid())
  {
    KxConfigArg *parentArg = argForIndex(parent);
    KxConfigArg *child = parentArg != nullptr ? parentArg->getArg(size_t(row)) : nullptr;
    result = child != nullptr && parentArg->removeArg(*child);
  }
  else
  {
    auto it = myArgs.begin();
    std::advance(it, row);
    myArgs.erase(it);
  }
  endRemoveRows();
  return result;
}

bool KxQArgModel::removeRows(int row, int count, const QModelIndex &anyIndex)
{
  const QModelIndex index = firstColumn(anyIndex);
  if (!KXQ_ASSERT(!index.isValid() || (index.model() == this), UNIT))
    return false;
  if (!KXQ_ASSERT((row >= 0) && (row < rowCount(index)), UNIT))
    return false;
  if (!KXQ_ASSERT((count > 0) && (row + count - 1 < rowCount(index)), UNIT))
    return false;
  const int last = row + count - 1;
  releaseRowReferences(index, row, last);
  bool result = true;
  beginRemoveRows(index, row, last);
  if (index.isValid())
  {
    KxConfigArg *parentArg = argForIndex(index);
    for (int i = last; i >= row && parentArg != nullptr; --i)
    {
      KxConfigArg *child = parentArg->getArg(size_t(i));
      result = child != nullptr && parentArg->removeArg(*child);
    }
  }
  else
  {
    auto first = myArgs.begin();
    std::advance(first, row);
    auto end = first;
    std::advance(end, count);
    myArgs.erase(first, end);
  }
  endRemoveRows();
  return result;
}

void KxQArgModel::clear()
{
  if (myArgs.empty())
    return;
  releaseRowReferences(QModelIndex(), 0, int(myArgs.size()) - 1);
  beginResetModel();
  myArgs.clear();
  endResetModel();
}

void KxQArgModel::setArgs(const std::list<KxConfigArg> &args)
{
  clear();
  if (!args.empty())
  {
    beginInsertRows(QModelIndex(), 0, int(args.size()) - 1);
    for (const KxConfigArg &arg : args)
    {
      myArgs.emplace_back();
      myArgs.back().copyAndDetach(arg);
    }
    endInsertRows();
  }
  computeAlignment();
}

void KxQArgModel::copyFrom(const KxQArgModel &other)
{
  if (&other == this)
    return;
  clear();
  myIsDefaultsRequestable = other.myIsDefaultsRequestable;
  myIsTemplateMode = other.myIsTemplateMode;
  if (!other.myArgs.empty())
  {
    beginInsertRows(QModelIndex(), 0, int(other.myArgs.size()) - 1);
    for (const KxConfigArg &arg : other.myArgs)
    {
      myArgs.emplace_back();
      myArgs.back().copyAndDetach(arg);
    }
    endInsertRows();
  }
  computeAlignment();
}

KxQArgModel *KxQArgModel::clone()
{
  KxQArgModel *copy = new KxQArgModel(myOwnerRobotId, myRobotId, myMapDataCategory, myArgs);
  copy->myIsDefaultsRequestable = myIsDefaultsRequestable;
  copy->myIsTemplateMode = myIsTemplateMode;
  return copy;
}

std::list<KxConfigArg> KxQArgModel::copyArgValues() const
{
  std::list<KxConfigArg> copy;
  for (const KxConfigArg &arg : myArgs)
  {
    copy.emplace_back();
    copy.back().copyValuesAndDetach(arg);
  }
  return copy;
}

KxConfigArg *KxQArgModel::findArg(const QStringList &names)
{
  if (names.isEmpty() || myArgs.empty() || names.first().isEmpty())
    return nullptr;
  KxConfigArg *found = nullptr;
  for (KxConfigArg &arg : myArgs)
  {
    if (editArgName(&arg) == names.first())
    {
      found = &arg;
      break;
    }
  }
  for (int i = 1; i < names.size() && found != nullptr; ++i)
    found = found->isListType() ? found->findArg(names.at(i).toUtf8().constData()) : nullptr;
  return found;
}

bool KxQArgModel::findArgByName(const QString &name, int type, KxConfigArg *out)
{
  const QByteArray key = name.toUtf8();
  for (const KxConfigArg &arg : myArgs)
  {
    if (int(arg.getType()) == type && KxUtil::compareNoCase(arg.getName(), key.constData()) == 0)
    {
      if (out != nullptr)
        *out = arg;
      return true;
    }
  }
  return false;
}

bool KxQArgModel::isEqual(const KxQArgModel &other, bool compareValues)
{
  if (myArgs.size() != other.myArgs.size())
    return false;
  auto it = other.myArgs.begin();
  for (const KxConfigArg &arg : myArgs)
  {
    const KxConfigArg &o = *it++;
    if (arg.getType() != o.getType() || arg.getName() == nullptr || o.getName() == nullptr ||
        KxUtil::compareNoCase(arg.getName(), o.getName()) != 0)
      return false;
    if (compareValues && !arg.isValueEqual(o))
      return false;
  }
  return true;
}

bool KxQArgModel::hasSameParamNames(const KxQArgModel &other)
{
  if (myArgs.size() != other.myArgs.size())
    return false;
  auto it = other.myArgs.begin();
  for (const KxConfigArg &arg : myArgs)
    if (KxUtil::compareNoCase(arg.getName(), (it++)->getName()) != 0)
      return false;
  return true;
}

int KxQArgModel::collapseSingleParamSections()
{
  for (int i = 0; i < rowCount(); ++i)
  {
    const QModelIndex categoryIndex = index(i, 0);
    if (!KXQ_ASSERT(categoryIndex.isValid(), UNIT))
      continue;
    for (int j = 0; j < rowCount(categoryIndex); ++j)
    {
      const QModelIndex sectionIndex = index(j, 0, categoryIndex);
      if (!KXQ_ASSERT(sectionIndex.isValid(), UNIT) || rowCount(sectionIndex) != 1)
        continue;
      const QModelIndex paramIndex = index(0, 0, sectionIndex);
      if (!KXQ_ASSERT(paramIndex.isValid(), UNIT))
        continue;
      KxConfigArg *sectionArg = argForIndex(sectionIndex);
      KxConfigArg *paramArg = argForIndex(paramIndex);
      if (!KXQ_ASSERT((sectionArg != NULL) && (paramArg != NULL), UNIT))
        continue;
      // Only a section of its parameter's own name is replaced; decided here
      // so that no change is announced that does not happen.
      if (KxUtil::compareNoCase(sectionArg->getName(), paramArg->getName()) != 0)
        continue;
      replaceRow(paramArg, sectionIndex);
    }
  }
  return rowCount();
}

bool KxQArgModel::copyArgsToValues(KxArgumentBuilder *builder)
{
  if (builder == nullptr || myArgs.empty())
    return false;
  bool result = true;
  int i = 0;
  for (auto it = myArgs.begin(); it != myArgs.end() && i < int(builder->getArgc()); ++it, ++i)
  {
    const QModelIndex paramIndex = index(i, VALUE_COLUMN);
    if (!KXQ_ASSERT(paramIndex.isValid(), UNIT))
      continue;
    KxConfigArg copy;
    copy.copyAndDetach(*it);
    std::string text = builder->getArg(size_t(i)) != nullptr ? builder->getArg(size_t(i)) : "";
    qDebug() << "KxQArgModel::copyArgsToValues()" << it->getName() << "setValue =" << text.c_str();
    KxUtil::stripQuotes(&text);
    if (text.empty() || KxConfigArg::isNone(text.c_str()))
      continue;
    KxArgumentBuilder parser(512, '\0', false, false);
    parser.addPlain(text.c_str());
    char error[256] = {0};
    if (!copy.parseArgument(&parser, error, sizeof(error)))
    {
      result = false;
      qDebug() << "KxQArgModel::copyArgsToValues()"
               << "error setting" << it->getName() << "=" << text.c_str() << "(" << error << ")";
      continue;
    }
    if (!copy.isValueEqual(*it))
      setData(paramIndex, QString::fromUtf8(copy.toString().c_str()), Qt::EditRole);
  }
  return result;
}

bool KxQArgModel::hasSpecialArgType(int type)
{
  for (const KxConfigArg &arg : myArgs)
    if (specialArgType(&arg) == type)
      return true;
  return false;
}

int KxQArgModel::setSpecialArgValues(int type, const QStringList &oldNames,
                                     const QStringList &newNames)
{
  if (!KXQ_ASSERT_TEXT(type != NONE, "specialArgType != NONE", UNIT))
    return 0;
  if (oldNames.size() != newNames.size())
    return 0;
  int count = 0;
  for (int row = 0; row < int(myArgs.size()); ++row)
  {
    const QModelIndex valueIndex = index(row, VALUE_COLUMN);
    if (valueIndex.data(SPECIAL_ARG_TYPE_ROLE).toInt() != type)
      continue;
    const int k = oldNames.indexOf(valueIndex.data(Qt::DisplayRole).toString());
    if (k < 0)
      continue;
    setData(valueIndex, newNames.at(k), Qt::EditRole);
    ++count;
  }
  return count;
}

void KxQArgModel::log(const QString &title)
{
  qDebug() << "KxQArgModel::log()" << title << "params:";
  for (const KxConfigArg &arg : myArgs)
    arg.log();
}

// ---------------------------------------------------------------------------
// Robot and map data

void KxQArgModel::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  setRobotIdAndMap(robotId,
                   robotId != KxQ::NULL_ROBOT_ID ? KxQHooks::mapDataOfRobot(robotId) : nullptr);
}

void KxQArgModel::setRobotIdAndMap(int robotId, QObject *mapData)
{
  if (robotId == myRobotId)
    return;
  clearRefObjects();
  myRobotId = robotId;
  myMapData = robotId != KxQ::NULL_ROBOT_ID ? mapData : nullptr;
  if (myArgTaskModel != nullptr)
    setArgTaskModelData(robotId, ARG_TASK_ROBOT_ID);
  updateRefObjects();
  emitAllDataChanged();
}

// ---------------------------------------------------------------------------
// Listeners

void KxQArgModel::addListener(QObject *listener, const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return;
  if (index.isValid())
  {
    KxConfigArg *arg = argForIndex(index);
    if (!KXQ_ASSERT(arg != NULL, UNIT))
      return;
    KxQConfigArgUserData *userData = KxQConfigArg::getOrCreateUserData(arg);
    if (!KXQ_ASSERT(userData != NULL, UNIT))
      return;
    const bool hadListeners = userData->hasListeners();
    if (userData->addListener(listener) && !hadListeners)
      emit listenersChanged(index);
    return;
  }
  if (myListeners.contains(listener))
    return;
  myListeners.append(listener);
  if (myListeners.size() == 1)
    emit listenersChanged(index);
}

void KxQArgModel::removeListener(QObject *listener, const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(listener != nullptr, "listener != NULL", UNIT))
    return;
  if (!index.isValid())
  {
    if (myListeners.removeAll(listener) > 0 && myListeners.isEmpty())
      emit listenersChanged(index);
    return;
  }
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return;
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(arg);
  if (userData != nullptr && userData->removeListener(listener) && !userData->hasListeners())
    emit listenersChanged(index);
}
