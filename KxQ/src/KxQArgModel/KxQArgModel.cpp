#include "KxQArgModel/KxQArgModel.h"

#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"

#include <QRegularExpression>
#include <QtDebug>

namespace
{
const char* UNIT = "KxQArgModel/KxQArgModel";

const QString VISIBLE_PREFIX = QStringLiteral("Visible:");
const QString EDITABLE_PREFIX = QStringLiteral("Editable:");

QString argName(const KxConfigArg* arg)
{
  return QString::fromUtf8(arg->getName());
}

QString displayHintOf(const KxConfigArg* arg)
{
  return QString::fromUtf8(arg->getDisplayHint());
}
} // namespace

KxQArgModel::KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory, QObject* parent)
  : QAbstractItemModel(parent)
{
  init(ownerRobotId, robotId, mapDataCategory);
}

KxQArgModel::KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory,
                         const std::list<KxConfigArg>& args, QObject* parent)
  : QAbstractItemModel(parent)
{
  for (const KxConfigArg& arg : args)
  {
    myArgs.emplace_back();
    myArgs.back().copyAndDetach(arg);
  }
  init(ownerRobotId, robotId, mapDataCategory);
}

KxQArgModel::~KxQArgModel() = default;

void KxQArgModel::init(int ownerRobotId, int robotId, int mapDataCategory)
{
  myIsDefaultsRequestable = false;
  myIsTemplateMode = false;
  myOwnerRobotId = ownerRobotId;
  myRobotId = 0;
  myMapDataCategory = mapDataCategory;
  setRobotId(robotId);
}

QModelIndex KxQArgModel::index(int row, int column, const QModelIndex& parent) const
{
  if (!KXQ_ASSERT(!parent.isValid() || (parent.model() == this), UNIT))
    return QModelIndex();
  if (!hasIndex(row, column, parent))
    return QModelIndex();
  if (!parent.isValid())
  {
    auto it = myArgs.begin();
    std::advance(it, row);
    return createIndex(row, column, const_cast<KxConfigArg*>(&*it));
  }
  KxConfigArg* parentArg = argForIndex(parent);
  if (parentArg == nullptr)
    return QModelIndex();
  KxConfigArg* child = parentArg->getArg(size_t(row));
  return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex KxQArgModel::parent(const QModelIndex& child) const
{
  if (!child.isValid())
    return QModelIndex();
  if (!KXQ_ASSERT(child.model() == this, UNIT))
    return QModelIndex();
  const KxConfigArg* arg = argForIndex(child);
  const KxConfigArg* parentArg = arg != nullptr ? arg->getParent() : nullptr;
  if (parentArg == nullptr)
    return QModelIndex();
  int row = -1;
  if (const KxConfigArg* grandParent = parentArg->getParent())
    row = grandParent->findIndex(parentArg->getName());
  else
    row = topLevelRow(parentArg);
  if (row < 0)
    return QModelIndex();
  return createIndex(row, 0, const_cast<KxConfigArg*>(parentArg));
}

int KxQArgModel::topLevelRow(const KxConfigArg* arg) const
{
  int row = 0;
  for (const KxConfigArg& top : myArgs)
  {
    if (qstrcmp(top.getDisplayName(), arg->getDisplayName()) == 0 &&
        top.getType() == arg->getType())
      return row;
    ++row;
  }
  return -1;
}

int KxQArgModel::rowCount(const QModelIndex& parent) const
{
  if (!parent.isValid())
    return int(myArgs.size());
  const KxConfigArg* arg = argForIndex(parent);
  if (arg == nullptr || !arg->isListType())
    return 0;
  return int(arg->getArgCount());
}

int KxQArgModel::columnCount(const QModelIndex&) const
{
  return COLUMN_COUNT;
}

KxConfigArg* KxQArgModel::argForIndex(const QModelIndex& index) const
{
  if (!index.isValid())
    return nullptr;
  if (!KXQ_ASSERT(index.model() == this, UNIT))
    return nullptr;
  return static_cast<KxConfigArg*>(index.internalPointer());
}

QVariant KxQArgModel::data(const QModelIndex& index, int role) const
{
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return QVariant();
  switch (role)
  {
  case SUMMARY_ROLE:
    return summaryData();
  case OWNER_ROBOT_ID_ROLE:
    return myOwnerRobotId;
  case ROBOT_ID_ROLE:
    return myRobotId;
  case ARG_TASK_MODEL_ROLE:
    // No reference-task model yet.
    return QVariant::fromValue<void*>(nullptr);
  default:
    break;
  }
  const KxConfigArg* arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return QVariant();
  switch (role)
  {
  case Qt::DisplayRole:
    return displayData(arg, index.column());
  case Qt::EditRole:
    return editData(arg, index.column());
  case VALUE_DISPLAY_HINT_ROLE:
  {
    QString hint;
    return valueDisplayHint(arg, &hint) ? QVariant(hint) : QVariant();
  }
  case NAME_VALUE_ROLE:
    return nameValueData(index);
  case SPECIAL_ARG_TYPE_ROLE:
    return specialArgType(arg);
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::displayData(const KxConfigArg* arg, int column) const
{
  switch (column)
  {
  case NAME_COLUMN:
    return argName(arg);
  case TYPE_COLUMN:
    return int(arg->getType());
  case VALUE_COLUMN:
    break;
  default:
    return QVariant();
  }
  const QString hint = displayHintOf(arg);
  switch (arg->getType())
  {
  case KxConfigArg::INT:
    if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_COLOR))
      return QString();
    break;
  case KxConfigArg::DOUBLE:
    return KxQ::toDoubleString(arg->getDouble(), 'g', arg->getDoublePrecision());
  case KxConfigArg::BOOL:
    if (hint.isEmpty())
      return KxQConfigArg::boolToString(arg->getBool());
    if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHECKBOX))
      return QString();
    break;
  case KxConfigArg::SEPARATOR:
    return QString();
  case KxConfigArg::LIST:
    return QVariant();
  default:
    break;
  }
  return QString::fromUtf8(arg->toString().c_str());
}

QVariant KxQArgModel::editData(const KxConfigArg* arg, int column) const
{
  switch (column)
  {
  case NAME_COLUMN:
    return displayData(arg, NAME_COLUMN);
  case VALUE_COLUMN:
    return KxQConfigArg::valueToVariant(arg);
  case TYPE_COLUMN:
    return int(arg->getType());
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::nameValueData(const QModelIndex& index) const
{
  if (index.column() != NAME_COLUMN && index.column() != VALUE_COLUMN)
    return QVariant();
  const QModelIndex nameIndex = index.sibling(index.row(), NAME_COLUMN);
  const QModelIndex valueIndex = index.sibling(index.row(), VALUE_COLUMN);
  return tr("%1 = %2").arg(nameIndex.data(Qt::DisplayRole).toString(),
                           valueIndex.data(Qt::DisplayRole).toString());
}

QVariant KxQArgModel::summaryData() const
{
  static const QRegularExpression possibility(tr("possibility \\d{1,2}$"));
  QStringList entries;
  bool inRun = false;
  const int count = int(myArgs.size());
  int row = 0;
  for (const KxConfigArg& arg : myArgs)
  {
    const bool isLast = (row == count - 1);
    ++row;
    QString entry;
    switch (arg.getType())
    {
    case KxConfigArg::INT:
      entry = QString::number(arg.getInt());
      break;
    case KxConfigArg::DOUBLE:
      entry = KxQ::toDoubleString(arg.getDouble(), 'g', 6);
      break;
    case KxConfigArg::BOOL:
      entry = KxQConfigArg::boolToString(arg.getBool());
      break;
    case KxConfigArg::STRING:
      entry = QString::fromUtf8(arg.getString());
      if (count > 1 && !isLast && entry.length() > 15)
        entry = entry.left(12) + QStringLiteral("...");
      break;
    default:
      break;
    }
    if (arg.getType() == KxConfigArg::STRING && entry.isEmpty() &&
        possibility.match(argName(&arg)).hasMatch())
    {
      if (!inRun)
        entries.append(QStringLiteral("...."));
      inRun = true;
      continue;
    }
    inRun = false;
    entries.append(entry);
  }
  while (!entries.isEmpty() && entries.last().isEmpty())
    entries.removeLast();
  if (entries.isEmpty())
    return QString();
  QString text;
  for (int i = 0; i < entries.size(); ++i)
    text += (i < entries.size() - 1) ? tr("%1, ").arg(entries.at(i)) : tr("%1").arg(entries.at(i));
  return tr("(%1)").arg(text);
}

bool KxQArgModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return false;
  if (role == OWNER_ROBOT_ID_ROLE)
  {
    bool ok = false;
    const int id = value.toInt(&ok);
    if (!ok || id == myOwnerRobotId)
      return false;
    myOwnerRobotId = id;
    emitAllDataChanged();
    return true;
  }
  if (role == ROBOT_ID_ROLE)
  {
    bool ok = false;
    const int id = value.toInt(&ok);
    if (ok)
      setRobotId(id);
    return false;
  }
  if (role != Qt::EditRole || !index.isValid())
    return false;

  const QVariant current = data(index, role);
  if (current.type() == value.type() && current == value)
    return false;
  KxConfigArg* arg = argForIndex(index);
  if (arg == nullptr)
  {
    qDebug() << "KxQArgModel::setData() cannot find arg at index" << index << "curValue = "
             << current << "value = " << value;
    return false;
  }
  if (!KxQConfigArg::setValueFromVariant(arg, value))
    return false;
  arg->setModified(true);
  emit dataChanged(index, index, QVector<int>());
  return true;
}

Qt::ItemFlags KxQArgModel::flags(const QModelIndex& index) const
{
  const KxConfigArg* arg = argForIndex(index);
  if (!index.isValid() || !KXQ_ASSERT(arg != NULL, UNIT) ||
      arg->getType() == KxConfigArg::SEPARATOR)
    return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (index.column() == VALUE_COLUMN)
    result |= Qt::ItemIsEditable;
  return result;
}

void KxQArgModel::copyFrom(const KxQArgModel& other)
{
  clear();
  myIsDefaultsRequestable = other.myIsDefaultsRequestable;
  myIsTemplateMode = other.myIsTemplateMode;
  if (other.myArgs.empty())
    return;
  beginInsertRows(QModelIndex(), 0, int(other.myArgs.size()) - 1);
  for (const KxConfigArg& arg : other.myArgs)
  {
    myArgs.emplace_back();
    myArgs.back().copyAndDetach(arg);
  }
  endInsertRows();
}

void KxQArgModel::clear()
{
  if (myArgs.empty())
    return;
  beginResetModel();
  myArgs.clear();
  endResetModel();
}

void KxQArgModel::addRow(KxConfigArg* arg, const QModelIndex& parent)
{
  if (arg == nullptr)
    return;
  if (!parent.isValid())
  {
    const int n = int(myArgs.size());
    beginInsertRows(QModelIndex(), n, n);
    myArgs.emplace_back();
    myArgs.back().copyAndDetach(*arg);
    endInsertRows();
    return;
  }
  KxConfigArg* parentArg = argForIndex(parent);
  if (!KXQ_ASSERT((parentArg != NULL) && (parentArg->getType() == KxConfigArg::LIST), UNIT))
  {
    qDebug() << "KxQArgModel::addRow() failed to insert child row due to parent issues; parentArg="
             << (parentArg != nullptr ? parentArg->getName() : "")
             << " type=" << (parentArg != nullptr ? int(parentArg->getType()) : 0)
             << " count=" << (parentArg != nullptr ? int(parentArg->getArgCount()) : 0)
             << " index=" << parent << " arg=" << arg->getName();
    return;
  }
  if (KxConfigArg* existing = parentArg->findArg(arg->getName()))
  {
    qDebug() << "KxQArgModel::addRow() updating child row because duplicate exists; parentArg="
             << parentArg->getName() << " type=" << int(parentArg->getType())
             << " count=" << int(parentArg->getArgCount()) << " arg=" << arg->getName()
             << " newValue=" << arg->toString().c_str();
    existing->setValue(*arg);
    const QModelIndex valueIndex = findIndex(argName(arg), parent);
    if (valueIndex.isValid())
      emit dataChanged(valueIndex, valueIndex);
    return;
  }
  const int c = int(parentArg->getArgCount());
  beginInsertRows(parent, c, c);
  const bool success = parentArg->addArg(*arg);
  KXQ_ASSERT(success, UNIT);
  endInsertRows();
}

void KxQArgModel::log(const QString& title)
{
  qDebug() << "KxQArgModel::log()" << title << "params:";
  for (const KxConfigArg& arg : myArgs)
    arg.log();
}

void KxQArgModel::emitAllDataChanged()
{
  if (myArgs.empty())
    return;
  emit dataChanged(index(0, 0), index(int(myArgs.size()) - 1, COLUMN_COUNT - 1), QVector<int>());
}

bool KxQArgModel::hasSpecialArgType(int type)
{
  for (const KxConfigArg& arg : myArgs)
    if (specialArgType(&arg) == type)
      return true;
  return false;
}

int KxQArgModel::setSpecialArgValues(int type, const QStringList& oldNames,
                                     const QStringList& newNames)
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

void KxQArgModel::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  // The robot's map data, through which references resolve, is attached
  // once robot toolkits hand it out.
  updateRefObjects();
  emitAllDataChanged();
}

void KxQArgModel::updateRefObjects(bool* isOk)
{
  if (isOk != nullptr)
    *isOk = false;
}

QModelIndex KxQArgModel::findIndex(const QString& name, const QModelIndex& parent) const
{
  const int rows = rowCount(parent);
  for (int i = 0; i < rows; ++i)
  {
    if (index(i, NAME_COLUMN, parent).data(Qt::DisplayRole).toString() == name)
      return index(i, VALUE_COLUMN, parent);
  }
  return QModelIndex();
}

bool KxQArgModel::valueDisplayHint(const KxConfigArg* arg, QString* hint)
{
  if (!KXQ_ASSERT_TEXT(hint != nullptr, "(valueDisplayHint != NULL)", UNIT) || arg == nullptr)
    return false;
  const QString text = displayHintOf(arg);
  if (text.isEmpty())
    return false;
  for (const QString& part : text.split(QStringLiteral("&&")))
  {
    if (!part.startsWith(VISIBLE_PREFIX) && !part.startsWith(EDITABLE_PREFIX))
    {
      *hint = part;
      return true;
    }
  }
  return false;
}

int KxQArgModel::specialArgType(const KxConfigArg* arg)
{
  if (arg == nullptr || arg->getType() != KxConfigArg::STRING)
    return NONE;
  const QString hint = displayHintOf(arg);
  if (hint.isEmpty())
    return NONE;
  if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT))
    return CHILD_OBJECT;
  if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_MAP_ITEM))
    return MAP_ITEM;
  if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_MACRO))
    return MACRO;
  if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_ROUTE))
    return ROUTE;
  return NONE;
}
