#include "KxQArgModel/KxQArgModel.h"

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QSize>
#include <QtDebug>

#include <climits>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModel";

const char *const PRIORITY_ICONS[] = {"important.png", "normal.png",  "detailed.png",
                                      "expert.png",    "factory.png", "calibration.png"};
const char *const RESTART_ICONS[] = {nullptr, "restart_client.png", "restart_io.png",
                                     "restart_software.png", "restart_hardware.png"};

const char *const PRIORITY_TIPS[] = {
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is for beginner users.                   <br>       "
                      "            It will probably need to be changed for a given installation."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is for intermediate users.                   <br>   "
                      "                It may need to be changed, but shouldn't have side effects "
                      "(or else very obvious side effects that are explained)."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is for advanced users.                   <br>       "
                      "            It might be changed, but not often, and any side effects are "
                      "obvious and explained."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is for expert users.                   <br>         "
                      "          It is likely to have side effects, which may be subtle."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is a factory parameter.                   <br>      "
                      "             It is generally only set at the factory or by integrators."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "The %1 parameter is a calibration parameter.                   <br>  "
                      "                 It is specific to one robot, and will likely only be set "
                      "once.")};

const char *const RESTART_TIPS[] = {
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "When changed, the %1 parameter does not require any restart."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "When changed, the %1 parameter requires a restart of the client software."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "When changed, the %1 parameter requires a restart of the server I/O."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "When changed, the %1 parameter requires a restart of the server software."),
    QT_TRANSLATE_NOOP("KxQArgModel",
                      "When changed, the %1 parameter requires a restart of the robot.")};

QString argName(const KxConfigArg *arg)
{
  return QString::fromUtf8(arg->getName());
}

QString displayHintOf(const KxConfigArg *arg)
{
  return QString::fromUtf8(arg->getDisplayHint());
}

bool isHolderOrList(const KxConfigArg *arg)
{
  const int type = arg->getType();
  return type == KxConfigArg::LIST || type == KxConfigArg::LIST_HOLDER ||
         type == KxConfigArg::DESCRIPTION_HOLDER || type == KxConfigArg::STRING_HOLDER;
}

} // namespace

KxQArgModel::KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory, QObject *parent)
    : QAbstractItemModel(parent)
{
  init(ownerRobotId, robotId, mapDataCategory, true);
  initAlignment();
  setRobotId(robotId);
}

KxQArgModel::KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory,
                         const std::list<KxConfigArg> &args, QObject *parent)
    : QAbstractItemModel(parent)
{
  for (const KxConfigArg &arg : args)
  {
    myArgs.emplace_back();
    myArgs.back().copyAndDetach(arg);
  }
  init(ownerRobotId, robotId, mapDataCategory, false);
  initAlignment();
  computeAlignment();
  setRobotId(robotId);
}

KxQArgModel::~KxQArgModel()
{
  // The reference tasks go with their user data; the reference-task model
  // (a Qt child) goes after the rows.
  myArgs.clear();
}

void KxQArgModel::init(int ownerRobotId, int robotId, int mapDataCategory, bool combinedIcons)
{
  Q_UNUSED(robotId);
  myIsDefaultsRequestable = false;
  myIsListenerTracking = false;
  myIsEditable = true;
  myIsTemplateMode = false;
  myOwnerRobotId = ownerRobotId;
  myRobotId = 0;
  myMapDataCategory = mapDataCategory;
  myArgTaskModel = nullptr;
  myHasCombinedIcons = combinedIcons;
  // The texts are translated when shown: a model is made for every task,
  // most of them never shown.
  myIsHeaderTextSet = false;
}

void KxQArgModel::loadIcons() const
{
  // Made on the first decoration request, so models built off the GUI
  // thread (task data from a producer) never touch pixmaps.
  if (myIcons != nullptr)
    return;
  myIcons.reset(new Icons);
  QPixmap(&priorityIcons)[6] = myIcons->priority;
  QPixmap(&restartIcons)[5] = myIcons->restart;
  KxQEnv *env = KxQEnv::getIt();
  for (int p = 0; p < 6; ++p)
    priorityIcons[p] =
        env->pixmap(QString::fromLatin1(PRIORITY_ICONS[p]), QStringLiteral("priority/"));
  for (int r = 1; r < 5; ++r)
    restartIcons[r] = env->pixmap(QString::fromLatin1(RESTART_ICONS[r]), QStringLiteral("config/"));
  if (!myHasCombinedIcons)
    return;
  int rw = 0, rh = 0, pw = 0, ph = 0;
  for (const QPixmap &icon : restartIcons)
  {
    rw = qMax(rw, icon.width());
    rh = qMax(rh, icon.height());
  }
  for (const QPixmap &icon : priorityIcons)
  {
    pw = qMax(pw, icon.width());
    ph = qMax(ph, icon.height());
  }
  if (pw < 1 || ph < 1)
    return;
  for (int r = 0; r < 5; ++r)
  {
    for (int p = 0; p < 6; ++p)
    {
      QPixmap combined(rw + pw + 4, qMax(rh, ph));
      combined.fill(Qt::transparent);
      QPainter painter(&combined);
      if (!restartIcons[r].isNull())
        painter.drawPixmap(2, 0, restartIcons[r]);
      painter.drawPixmap(rw + 3, 0, priorityIcons[p]);
      painter.end();
      myIcons->combined[r * 6 + p] = combined;
    }
  }
}

void KxQArgModel::initAlignment()
{
  // Constructors only: the records are fresh, and a font made for nothing
  // costs a look-up of the application's.
  for (int c = 0; c < COLUMN_COUNT; ++c)
    myAlignment[c].column = c;
}

void KxQArgModel::computeAlignment()
{
  for (int c = VALUE_COLUMN; c <= MAX_COLUMN; ++c)
  {
    for (const KxConfigArg &arg : myArgs)
    {
      if (isHolderOrList(&arg))
        continue;
      QString text;
      if (c == VALUE_COLUMN && arg.getOwnsValue())
        text = valueText(&arg);
      else if (c == DEFAULT_COLUMN)
        text = defaultText(&arg).toString();
      else if (c == MIN_COLUMN && arg.hasMinBound())
        text = boundText(&arg, false);
      else if (c == MAX_COLUMN && arg.hasMaxBound())
        text = boundText(&arg, true);
      bool ok = false;
      const int n = text.toInt(&ok, 10);
      if (ok)
        growAlignment(c, n);
    }
  }
}

bool KxQArgModel::alignmentNumber(const KxConfigArg *arg, qint64 *n)
{
  switch (arg->getType())
  {
  case KxConfigArg::INT:
    *n = arg->getInt();
    return true;
  case KxConfigArg::DOUBLE:
    *n = qint64(qBound(double(INT_MIN), arg->getDouble(), double(INT_MAX)));
    return true;
  case KxConfigArg::LLONG:
    *n = qint32(quint32(quint64(arg->getLLong()) & 0xffffffffu));
    return true;
  default:
    return false;
  }
}

bool KxQArgModel::growAlignment(int column, qint64 n)
{
  if (column < 0 || column >= COLUMN_COUNT)
    return false;
  NumericAlignmentType &record = myAlignment[column];
  if (n <= record.maxValue)
    return false;
  // In 64 bits, capped: every 32-bit value fits below the cap.
  qint64 value = record.maxValue;
  while (value < n)
  {
    value = value * 10 + 9;
    if (value >= INT_MAX)
    {
      value = INT_MAX;
      break;
    }
  }
  record.maxValue = int(value);
  record.width = -1;
  return true;
}

// ---------------------------------------------------------------------------
// Structure

QModelIndex KxQArgModel::index(int row, int column, const QModelIndex &parent) const
{
  if (!KXQ_ASSERT(!parent.isValid() || (parent.model() == this), UNIT))
    return QModelIndex();
  if (!hasIndex(row, column, parent))
    return QModelIndex();
  if (!parent.isValid())
  {
    auto it = myArgs.begin();
    std::advance(it, row);
    return createIndex(row, column, const_cast<KxConfigArg *>(&*it));
  }
  KxConfigArg *parentArg = argForIndex(parent);
  if (parentArg == nullptr)
    return QModelIndex();
  KxConfigArg *child = parentArg->getArg(size_t(row));
  return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex KxQArgModel::parent(const QModelIndex &child) const
{
  if (!child.isValid())
    return QModelIndex();
  if (!KXQ_ASSERT(child.model() == this, UNIT))
    return QModelIndex();
  const KxConfigArg *arg = argForIndex(child);
  const KxConfigArg *parentArg = arg != nullptr ? arg->getParent() : nullptr;
  if (parentArg == nullptr)
    return QModelIndex();
  const int row = rowOf(parentArg);
  if (row < 0)
    return QModelIndex();
  return createIndex(row, 0, const_cast<KxConfigArg *>(parentArg));
}

int KxQArgModel::rowOf(const KxConfigArg *arg) const
{
  // By identity: two rows may share a display name.
  const KxConfigArg *parentArg = arg->getParent();
  int row = 0;
  if (parentArg == nullptr)
  {
    for (const KxConfigArg &top : myArgs)
    {
      if (&top == arg)
        return row;
      ++row;
    }
    return -1;
  }
  const std::list<KxConfigArg> *children = parentArg->getArgList();
  if (children == nullptr)
    return -1;
  for (const KxConfigArg &child : *children)
  {
    if (&child == arg)
      return row;
    ++row;
  }
  return -1;
}

int KxQArgModel::rowCount(const QModelIndex &parent) const
{
  if (!parent.isValid())
    return int(myArgs.size());
  // Only the first column holds the children, as views expect.
  if (parent.model() != this || parent.column() != 0)
    return 0;
  const KxConfigArg *arg = argForIndex(parent);
  if (arg == nullptr)
    return 0;
  return int(arg->getArgCount());
}

int KxQArgModel::columnCount(const QModelIndex &) const
{
  return COLUMN_COUNT;
}

KxConfigArg *KxQArgModel::argForIndex(const QModelIndex &index) const
{
  if (!index.isValid())
    return nullptr;
  if (!KXQ_ASSERT(index.model() == this, UNIT))
    return nullptr;
  return static_cast<KxConfigArg *>(index.internalPointer());
}

QAbstractItemModel *KxQArgModel::model()
{
  return this;
}

const QAbstractItemModel *KxQArgModel::model() const
{
  return this;
}

const std::list<KxConfigArg> &KxQArgModel::args() const
{
  return myArgs;
}

// ---------------------------------------------------------------------------
// Data

QVariant KxQArgModel::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT(!index.isValid() || index.model() == this, UNIT))
    return QVariant();
  switch (role)
  {
  case QUOTED_VALUES_ROLE:
    return quotedValuesData();
  case SUMMARY_ROLE:
    return summaryData();
  case OWNER_ROBOT_ID_ROLE:
    return ownerRobotIdData();
  case ROBOT_ID_ROLE:
    return robotIdData();
  case EDITABLE_ROLE:
    return editableData();
  case TEMPLATE_MODE_ROLE:
    return myIsTemplateMode;
  case CAN_REQUEST_DEFAULTS_ROLE:
    return canRequestDefaultsData();
  case LISTENER_TRACKING_ROLE:
    return listenerTrackingData();
  case ARG_TASK_MODEL_ROLE:
    return QVariant::fromValue<void *>(argTaskModelPointer());
  default:
    break;
  }
  if (!index.isValid())
    return QVariant();
  const KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return QVariant();
  const int column = index.column();
  switch (role)
  {
  case Qt::DisplayRole:
    return displayData(arg, column);
  case Qt::DecorationRole:
    return decorationData(arg, column);
  case Qt::EditRole:
    return editData(arg, column);
  case Qt::ToolTipRole:
    return toolTipData(arg, column);
  case Qt::WhatsThisRole:
    return whatsThisData(arg, column);
  case Qt::ForegroundRole:
    if (column == VALUE_COLUMN && !(flags(index) & Qt::ItemIsEditable))
      return QColor(0, 0, 0, 128);
    return QVariant();
  case Qt::SizeHintRole:
    return sizeHintData(arg, column);
  case PRECISION_ROLE:
    return precisionData(arg, column);
  case EDITOR_KIND_ROLE:
    return editorKind(arg, column);
  case VALUE_DISPLAY_HINT_ROLE:
    return valueDisplayHintData(arg, column);
  case NAME_VALUE_ROLE:
    return nameValueData(index);
  case SPECIAL_ARG_TYPE_ROLE:
    return specialArgTypeData(arg, column);
  case MACRO_PARAMS_ROLE:
    return macroParamsData(arg, column);
  case USER_TEXT_ROLE:
    return userTextData(arg, column);
  case HAS_LISTENERS_ROLE:
    return hasListenersData(arg, column);
  case MATCHED_STRINGS_ROLE:
    return matchedStringsData(arg, column);
  case MODIFIED_ROLE:
    return modifiedData(arg, column);
  case VISIBLE_ROLE:
    return visibleData(index);
  case VALUE_EDITABLE_ROLE:
    return valueEditableData(index);
  case NUMERIC_ALIGNMENT_ROLE:
    return alignmentData(arg, column);
  case PARENT_PATH_ROLE:
    return parentPathData(arg, column);
  case HAS_EXTRA_EXPLANATION_ROLE:
    return hasExtraExplanationData(arg, column);
  case IS_BEGINNER_ROLE:
    return isBeginnerData(arg, column);
  case PRIORITY_ROLE:
    return priorityData(arg, column);
  case RAW_VALUE_ROLE:
    return rawValueData(arg, column);
  default:
    return QVariant();
  }
}

QString KxQArgModel::valueText(const KxConfigArg *arg) const
{
  if (substituteTextKind(arg) != 0)
    return substituteText(arg);
  const QString hint = displayHintOf(arg);
  switch (arg->getType())
  {
  case KxConfigArg::INT:
    if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_COLOR))
      return QString(QLatin1String(""));
    break;
  case KxConfigArg::DOUBLE:
    return KxQ::toDoubleString(arg->getDouble(), 'g', arg->getDoublePrecision());
  case KxConfigArg::BOOL:
    if (hint.isEmpty())
      return KxQConfigArg::boolToString(arg->getBool());
    if (hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHECKBOX))
      return QString(QLatin1String(""));
    break;
  case KxConfigArg::SEPARATOR:
    return QString(QLatin1String(""));
  default:
    break;
  }
  return QString::fromUtf8(arg->toString().c_str());
}

QVariant KxQArgModel::defaultText(const KxConfigArg *arg) const
{
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  if (userData == nullptr)
    return QVariant();
  const QVariant stored = userData->getDefaultValue();
  if (!stored.isValid())
    return stored;
  QString text = stored.toString();
  const int type = arg->getType();
  if (type == KxConfigArg::INT && displayHintOf(arg).startsWith(KxQConfigArg::DISPLAY_HINT_COLOR))
    return QString(QLatin1String(""));
  if (type == KxConfigArg::INT || type == KxConfigArg::DOUBLE)
  {
    bool ok = false;
    const double x = KxQ::toDouble(text, &ok);
    if (ok)
      text = KxQ::toDoubleString(x, 'f', type == KxConfigArg::INT ? 0 : arg->getDoublePrecision());
  }
  return text;
}

QString KxQArgModel::boundText(const KxConfigArg *arg, bool isMax) const
{
  if (isMax ? !arg->hasMaxBound() : !arg->hasMinBound())
    return QString(QLatin1String(""));
  const QString text =
      QString::fromUtf8(isMax ? arg->maxToString().c_str() : arg->minToString().c_str());
  if (text == (isMax ? QLatin1String("inf") : QLatin1String("-inf")))
    return QString(QLatin1String(""));
  return text;
}

QVariant KxQArgModel::boundValue(const KxConfigArg *arg, bool isMax) const
{
  const bool isSet = isMax ? arg->hasMaxBound() : arg->hasMinBound();
  switch (arg->getType())
  {
  case KxConfigArg::INT:
    if (isSet)
      return isMax ? arg->getMaxInt() : arg->getMinInt();
    switch (arg->getIntType())
    {
    case KxConfigArg::INT_SHORT:
      return isMax ? SHRT_MAX : SHRT_MIN;
    case KxConfigArg::INT_UNSIGNED_SHORT:
      return isMax ? USHRT_MAX : 0;
    case KxConfigArg::INT_UNSIGNED_CHAR:
      return isMax ? UCHAR_MAX : 0;
    case KxConfigArg::INT_UNSIGNED_INT:
      return isMax ? QVariant(uint(UINT_MAX)) : QVariant(0);
    default:
      return isMax ? INT_MAX : INT_MIN;
    }
  case KxConfigArg::DOUBLE:
    if (isSet)
      return isMax ? arg->getMaxDouble() : arg->getMinDouble();
    return QVariant();
  case KxConfigArg::LLONG:
    if (isSet)
      return qlonglong(isMax ? arg->getMaxLLong() : arg->getMinLLong());
    switch (arg->getLLongType())
    {
    case KxConfigArg::LLONG_NOT:
    case KxConfigArg::LLONG_LLONG:
      return isMax ? qlonglong(LLONG_MAX) : qlonglong(LLONG_MIN);
    case KxConfigArg::LLONG_UNSIGNED_LLONG:
      return isMax ? QVariant(qulonglong(ULLONG_MAX)) : QVariant(qulonglong(0));
    default:
      return QVariant();
    }
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::displayData(const KxConfigArg *arg, int column) const
{
  switch (column)
  {
  case DISPLAY_NAME_COLUMN:
    return QString::fromUtf8(arg->getDisplayName());
  case NAME_COLUMN:
    return argName(arg);
  case VALUE_COLUMN:
    if (arg->getType() == KxConfigArg::LIST)
      return QVariant();
    return valueText(arg);
  case DEFAULT_COLUMN:
    return defaultText(arg);
  case MIN_COLUMN:
    return boundText(arg, false);
  case MAX_COLUMN:
    return boundText(arg, true);
  case DESCRIPTION_COLUMN:
    return QString::fromUtf8(arg->getDescription());
  case TYPE_COLUMN:
    return int(arg->getType());
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::editData(const KxConfigArg *arg, int column) const
{
  switch (column)
  {
  case NAME_COLUMN:
    return displayData(arg, NAME_COLUMN);
  case VALUE_COLUMN:
    if (substituteTextKind(arg) != 0)
      return substituteText(arg);
    return KxQConfigArg::valueToVariant(arg);
  case DEFAULT_COLUMN:
  {
    auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
    return userData != nullptr ? userData->getDefaultValue() : QVariant();
  }
  case MIN_COLUMN:
    return boundValue(arg, false);
  case MAX_COLUMN:
    return boundValue(arg, true);
  case TYPE_COLUMN:
    return int(arg->getType());
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::rawValueData(const KxConfigArg *arg, int column) const
{
  if (arg->getType() != KxConfigArg::INT)
    return QVariant();
  if (column == VALUE_COLUMN)
    return QString::fromUtf8(arg->toString().c_str());
  if (column == DEFAULT_COLUMN)
  {
    auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
    if (userData != nullptr)
      return userData->getDefaultValue();
  }
  return QVariant();
}

QVariant KxQArgModel::decorationData(const KxConfigArg *arg, int column) const
{
  if (column != DISPLAY_NAME_COLUMN || arg->getType() == KxConfigArg::SEPARATOR)
    return QVariant();
  const int priority = arg->getConfigPriority();
  const int restart = arg->getRestartLevel();
  if (priority < 0 || priority > 5 || restart < 0 || restart > 4)
    return QVariant();
  loadIcons();
  return myIcons->combined[restart * 6 + priority];
}

QVariant KxQArgModel::toolTipData(const KxConfigArg *arg, int column) const
{
  QString text;
  const QString displayName = QString::fromUtf8(arg->getDisplayName());
  if (column == DISPLAY_NAME_COLUMN)
  {
    const int priority = arg->getConfigPriority();
    if (priority >= 0 && priority < 6)
      // Rich text: the name is shown, never interpreted.
      text = tr(PRIORITY_TIPS[priority]).arg(displayName.toHtmlEscaped());
  }
  else if (column == RESTART_COLUMN)
  {
    const int restart = arg->getRestartLevel();
    if (restart >= 0 && restart < 5)
    {
      text = KxQ::plainToolTip(tr(RESTART_TIPS[restart]).arg(displayName));
    }
  }
  return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant KxQArgModel::whatsThisData(const KxConfigArg *arg, int) const
{
  return QString::fromUtf8(arg->getExtraExplanation());
}

QVariant KxQArgModel::sizeHintData(const KxConfigArg *arg, int column) const
{
  if (arg->getType() == KxConfigArg::SEPARATOR)
    return QSize(13, 13);
  if (column == NAME_COLUMN)
    return QSize(200, 24);
  return QVariant();
}

QVariant KxQArgModel::specialArgTypeData(const KxConfigArg *arg, int) const
{
  return specialArgType(arg);
}

QVariant KxQArgModel::macroParamsData(const KxConfigArg *arg, int) const
{
  QString hint;
  if (!valueDisplayHint(arg, &hint) || hint.isEmpty())
    return QVariant();
  return KxQConfigArg::macroParamsFromHint(hint);
}

QVariant KxQArgModel::nameValueData(const QModelIndex &index) const
{
  if (index.column() != NAME_COLUMN && index.column() != VALUE_COLUMN)
    return QVariant();
  const QModelIndex nameIndex = index.sibling(index.row(), NAME_COLUMN);
  const QModelIndex valueIndex = index.sibling(index.row(), VALUE_COLUMN);
  return tr("%1 = %2").arg(nameIndex.data(Qt::DisplayRole).toString(),
                           valueIndex.data(Qt::DisplayRole).toString());
}

QVariant KxQArgModel::precisionData(const KxConfigArg *arg, int) const
{
  if (arg->getType() != KxConfigArg::DOUBLE)
    return QVariant();
  return arg->getDoublePrecision();
}

QVariant KxQArgModel::valueDisplayHintData(const KxConfigArg *arg, int) const
{
  QString hint;
  return valueDisplayHint(arg, &hint) ? QVariant(hint) : QVariant();
}

QVariant KxQArgModel::quotedValuesData() const
{
  QString text;
  for (const KxConfigArg &arg : myArgs)
  {
    const QString value = substituteTextKind(&arg) == KxQConfigArg::PLACEHOLDER_COMPLETE
                              ? substituteText(&arg)
                              : QString::fromUtf8(arg.toString().c_str());
    text += QLatin1Char('"') + value + QLatin1Char('"') + QLatin1Char(' ');
  }
  return text;
}

QVariant KxQArgModel::summaryData() const
{
  static const QRegularExpression possibility(tr("possibility \\d{1,2}$"));
  QStringList entries;
  bool inRun = false;
  const int count = int(myArgs.size());
  int row = 0;
  for (const KxConfigArg &arg : myArgs)
  {
    const bool isLast = (row == count - 1);
    ++row;
    QString entry;
    if (substituteTextKind(&arg) != 0)
      entry = substituteText(&arg);
    else
    {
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
    return QString(QLatin1String(""));
  QString text;
  for (int i = 0; i < entries.size(); ++i)
    text += (i < entries.size() - 1) ? tr("%1, ").arg(entries.at(i)) : tr("%1").arg(entries.at(i));
  return tr("(%1)").arg(text);
}

QVariant KxQArgModel::ownerRobotIdData() const
{
  return myOwnerRobotId;
}

QVariant KxQArgModel::robotIdData() const
{
  return myRobotId;
}

QVariant KxQArgModel::canRequestDefaultsData() const
{
  return myIsDefaultsRequestable;
}

QVariant KxQArgModel::listenerTrackingData() const
{
  return myIsListenerTracking;
}

QVariant KxQArgModel::editableData() const
{
  return myIsEditable;
}

QVariant KxQArgModel::modifiedData(const KxConfigArg *arg, int) const
{
  return arg->isModified();
}

QVariant KxQArgModel::hasListenersData(const KxConfigArg *arg, int) const
{
  if (!myListeners.isEmpty())
    return true;
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  return userData != nullptr && userData->hasListeners();
}

QVariant KxQArgModel::matchedStringsData(const KxConfigArg *arg, int) const
{
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  if (userData == nullptr)
    return QVariant();
  return QVariant::fromValue(userData->matchedStringData());
}

QVariant KxQArgModel::hasExtraExplanationData(const KxConfigArg *arg, int) const
{
  return qstrlen(arg->getExtraExplanation()) > 0;
}

QVariant KxQArgModel::parentPathData(const KxConfigArg *arg, int) const
{
  return QString::fromUtf8(arg->getParentPathName('|').c_str());
}

QVariant KxQArgModel::isBeginnerData(const KxConfigArg *arg, int) const
{
  return arg->getConfigPriority() == 0;
}

QVariant KxQArgModel::userTextData(const KxConfigArg *arg, int) const
{
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  if (userData == nullptr)
    return QVariant();
  return userData->getUserText();
}

QVariant KxQArgModel::priorityData(const KxConfigArg *arg, int) const
{
  return arg->getConfigPriority();
}

QVariant KxQArgModel::alignmentData(const KxConfigArg *arg, int column) const
{
  if (column < VALUE_COLUMN || column > MAX_COLUMN)
    return QVariant();
  const int type = arg->getType();
  const NumericAlignmentType &record = myAlignment[column];
  if (type == KxConfigArg::LLONG)
  {
    const qint64 v = arg->getLLong();
    if (!(-qint64(record.maxValue) < v && v < qint64(record.maxValue)))
      return QVariant();
  }
  else if (type != KxConfigArg::INT && type != KxConfigArg::DOUBLE)
    return QVariant();
  return QVariant::fromValue(record);
}

int KxQArgModel::substituteTextKind(const KxConfigArg *arg) const
{
  if (!myIsTemplateMode)
    return 0;
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  return userData != nullptr ? userData->getTextKind() : 0;
}

QString KxQArgModel::substituteText(const KxConfigArg *arg) const
{
  if (!myIsTemplateMode)
    return QString();
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  return userData != nullptr ? userData->getText() : QString();
}

// ---------------------------------------------------------------------------
// Editor kinds

QVariant KxQArgModel::editorKind(const KxConfigArg *arg, int column) const
{
  const int type = arg->getType();
  if (column == DESCRIPTION_COLUMN && type != KxConfigArg::SEPARATOR)
    return EDITOR_DESCRIPTION;
  switch (type)
  {
  case KxConfigArg::STRING:
    return textEditorKind(arg);
  case KxConfigArg::INT:
    return intEditorKind(arg);
  case KxConfigArg::BOOL:
    return boolEditorKind(arg);
  case KxConfigArg::DOUBLE:
    return doubleEditorKind(arg);
  case KxConfigArg::LLONG:
    return llongEditorKind(arg);
  case KxConfigArg::LIST:
    return listEditorKind(arg);
  case KxConfigArg::SEPARATOR:
    return separatorEditorKind(arg);
  default:
    return QVariant();
  }
}

QVariant KxQArgModel::textEditorKind(const KxConfigArg *arg) const
{
  static const struct
  {
    const QString *prefix;
    int kind;
  } prefixes[] = {{&KxQConfigArg::DISPLAY_HINT_CHOICES, EDITOR_CHOICES_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_ROBOT_FILE, EDITOR_ROBOT_FILE_ITEM},
                  {&KxQConfigArg::DISPLAY_HINT_MAP_ITEM, EDITOR_MAP_ITEM_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT, EDITOR_MAP_COORD_TYPE_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_MACRO, EDITOR_TASK_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_ROUTE, EDITOR_TASK_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_DIGITAL_IO, EDITOR_DIGITAL_IO_LIST},
                  {&KxQConfigArg::DISPLAY_HINT_TIME, EDITOR_TIME}};
  QString hint;
  valueDisplayHint(arg, &hint);
  for (const auto &entry : prefixes)
    if (hint.startsWith(*entry.prefix))
      return entry.kind;
  return EDITOR_TEXT;
}

QVariant KxQArgModel::intEditorKind(const KxConfigArg *arg) const
{
  QString hint;
  valueDisplayHint(arg, &hint);
  return hint.startsWith(KxQConfigArg::DISPLAY_HINT_COLOR) ? EDITOR_COLOR : EDITOR_INT;
}

QVariant KxQArgModel::boolEditorKind(const KxConfigArg *arg) const
{
  QString hint;
  valueDisplayHint(arg, &hint);
  return hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHECKBOX) ? EDITOR_CHECK_BOX : EDITOR_BOOL_LIST;
}

QVariant KxQArgModel::doubleEditorKind(const KxConfigArg *) const
{
  return EDITOR_DOUBLE;
}

QVariant KxQArgModel::llongEditorKind(const KxConfigArg *) const
{
  return EDITOR_LLONG;
}

QVariant KxQArgModel::listEditorKind(const KxConfigArg *) const
{
  return EDITOR_NULL;
}

QVariant KxQArgModel::separatorEditorKind(const KxConfigArg *) const
{
  return EDITOR_SEPARATOR;
}

int KxQArgModel::specialArgType(const KxConfigArg *arg)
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

// ---------------------------------------------------------------------------
// Flags and header

Qt::ItemFlags KxQArgModel::flags(const QModelIndex &index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT) || arg->getType() == KxConfigArg::SEPARATOR)
    return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (index.column() == VALUE_COLUMN && valueEditableData(index).toBool())
    result |= Qt::ItemIsEditable;
  return result;
}

QVariant KxQArgModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal ||
      (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole))
    return QVariant();
  switch (section)
  {
  case DISPLAY_NAME_COLUMN:
    return myIsHeaderTextSet ? myHeaderText : tr("Parameter");
  case RESTART_COLUMN:
    return QString(QLatin1String(""));
  case VALUE_COLUMN:
    return tr("Value");
  case DEFAULT_COLUMN:
    return tr("Default");
  case MIN_COLUMN:
    return tr("Min");
  case MAX_COLUMN:
    return tr("Max");
  case DESCRIPTION_COLUMN:
    return tr("Description");
  default:
    return QVariant();
  }
}

bool KxQArgModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                int)
{
  if (section != DISPLAY_NAME_COLUMN || orientation != Qt::Horizontal)
    return false;
  myHeaderText = value.toString();
  myIsHeaderTextSet = true;
  return true;
}

// ---------------------------------------------------------------------------
// Walks and lookups

void KxQArgModel::emitAllDataChanged()
{
  if (myArgs.empty())
    return;
  emit dataChanged(index(0, 0), index(int(myArgs.size()) - 1, COLUMN_COUNT - 1), QVector<int>());
}

bool KxQArgModel::visit(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT(visitor != nullptr, "visitor != nullptr", UNIT))
    return false;
  const bool result = visit(this, visitor, parent);
  if (visitor->isModelChanged())
    emitAllDataChanged();
  return result;
}

bool KxQArgModel::visit(QAbstractItemModel *model, KxQArgModelAbstractVisitor *visitor,
                        const QModelIndex &parent)
{
  if (!KXQ_ASSERT_TEXT((model != nullptr) && (visitor != nullptr),
                       "(model != NULL) && (visitorFunc != NULL)", UNIT))
    return false;
  for (int i = 0; i < model->rowCount(parent); ++i)
  {
    const QModelIndex child = model->index(i, 0, parent);
    if (!child.isValid() || !visitor->isVisitable(child))
      continue;
    if (!visitor->visitArgData(child))
    {
      visitor->afterVisit(child);
      return false;
    }
    if (model->hasChildren(child) && !visit(model, visitor, child))
    {
      visitor->afterVisit(child);
      return false;
    }
    visitor->afterVisit(child);
  }
  return true;
}

QModelIndex KxQArgModel::firstColumn(const QModelIndex &index)
{
  return index.isValid() && index.column() != 0 ? index.sibling(index.row(), 0) : index;
}

QModelIndex KxQArgModel::findIndex(const QString &name, const QModelIndex &valueParent) const
{
  const QModelIndex parent = firstColumn(valueParent);
  const int rows = rowCount(parent);
  for (int i = 0; i < rows; ++i)
  {
    const QModelIndex nameIndex = index(i, NAME_COLUMN, parent);
    const KxConfigArg *arg = argForIndex(nameIndex);
    if (arg != nullptr && argName(arg) == name)
      return index(i, VALUE_COLUMN, parent);
  }
  return QModelIndex();
}

QModelIndex KxQArgModel::findIndexByPath(const QString &name, const QString &path) const
{
  if (path.isEmpty())
    return findIndex(name, QModelIndex());
  const QStringList parts = path.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  if (!KXQ_ASSERT_TEXT(parts.length() > 0, "pathList.length() > 0", UNIT))
    return QModelIndex();
  QModelIndex current;
  for (const QString &part : parts)
  {
    current = findIndex(part, current);
    if (!current.isValid())
      return QModelIndex();
  }
  return findIndex(name, current);
}
