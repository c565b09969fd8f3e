// The parameters chosen from a list: the combo-box base and its members.

#include "KxQArgView/KxQArgBoolListDelegate.h"
#include "KxQArgView/KxQArgChoicesListDelegate.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQArgView/KxQArgDigitalIOListDelegate.h"
#include "KxQArgView/KxQArgMapCoordTypeListDelegate.h"
#include "KxQArgView/KxQArgMapItemListDelegate.h"
#include "KxQArgView/KxQArgTaskListDelegate.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasTaskList.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQTaskData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQDigitalIOData.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QComboBox>
#include <QPainter>

#include <mutex>

namespace
{
const char* const UNIT = "KxQArgView/KxQArgComboBoxDelegates";

QString hintOf(const QModelIndex& index)
{
  return index.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
}

/// Splits the text after "keyword:" at "|": the ";;" list of part 1 and the
/// requirement of part 2. False when nothing follows the keyword.
bool splitListHint(const QString& hint, int keywordLength, QStringList* list, bool* isOptional)
{
  *isOptional = true;
  if (hint.length() <= keywordLength + 1)
    return false;
  const QStringList parts = hint.mid(keywordLength + 1).split(QLatin1Char('|'));
  *list = parts.value(0).split(QStringLiteral(";;"));
  *isOptional = parts.value(1, QStringLiteral("Optional")) != QLatin1String("Required");
  return true;
}
} // namespace

// --- base ---------------------------------------------------------------------

KxQArgComboBoxBaseDelegate::KxQArgComboBoxBaseDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent), myIsEditable(false)
{
  setMissingValueIconEnabled(true);
}

void KxQArgComboBoxBaseDelegate::setMissingValueIconEnabled(bool isEnabled)
{
  myMissingValuePixmap = isEnabled ? KxQEnv::getIt()->pixmap(QStringLiteral("obsolete_task.png"),
                                                             QStringLiteral("tasks/"))
                                   : QPixmap();
}

QString KxQArgComboBoxBaseDelegate::valueText(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QString();
  return index.data(Qt::DisplayRole).toString();
}

void KxQArgComboBoxBaseDelegate::addChoices(QComboBox* comboBox, const QStringList& choices)
{
  for (const QString& choice : choices)
    comboBox->insertItem(comboBox->count(), choice, choice);
}

void KxQArgComboBoxBaseDelegate::addSpecialItems(QComboBox* comboBox,
                                                 const QModelIndex& index) const
{
  const QString value = valueText(index);
  if (KxQConfigArg::isParamPlaceholder(value) && comboBox->findText(value, Qt::MatchExactly) < 0)
  {
    if (comboBox->isEditable())
      comboBox->setEditText(value);
  }
  else if (value.isEmpty() && hintOf(index).contains(QLatin1String("Required")))
  {
    comboBox->insertItem(0, QIcon(myMissingValuePixmap), QString());
  }
}

QWidget* KxQArgComboBoxBaseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                  const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return nullptr;
  const bool isEditable =
    index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool() || myIsEditable;
  QComboBox* comboBox = new QComboBox(parent);
  comboBox->setFrame(false);
  if (isEditable)
  {
    comboBox->setEditable(true);
    comboBox->setInsertPolicy(QComboBox::InsertAtTop);
  }
  fillComboBox(comboBox, index);
  addSpecialItems(comboBox, index);
  comboBox->setCurrentIndex(comboBox->findText(valueText(index), Qt::MatchExactly));
  if (isEditable)
    connect(comboBox, SIGNAL(editTextChanged(QString)), this, SLOT(onValueChanged(QString)));
  else
    connect(comboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onValueChanged(int)));
  return comboBox;
}

void KxQArgComboBoxBaseDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  QComboBox* comboBox = qobject_cast<QComboBox*>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || !KXQ_ASSERT(comboBox != NULL, UNIT))
    return;
  const QString value = valueText(index);
  int at = comboBox->findText(value, Qt::MatchExactly);
  if (at < 0)
  {
    const bool wasBlocked = comboBox->blockSignals(true);
    comboBox->insertItem(0, value, index.data(Qt::EditRole));
    comboBox->blockSignals(wasBlocked);
    at = 0;
  }
  if (comboBox->currentIndex() != at)
    comboBox->setCurrentIndex(at);
}

void KxQArgComboBoxBaseDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const
{
  QComboBox* comboBox = qobject_cast<QComboBox*>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || !KXQ_ASSERT(comboBox != NULL, UNIT))
    return;
  QVariant value;
  if (comboBox->isEditable())
  {
    const QString text = comboBox->currentText();
    value = comboBox->findText(text, Qt::MatchExactly) < 0 ? QVariant(text)
                                                           : comboBox->currentData(Qt::UserRole);
  }
  else
  {
    value = comboBox->currentData(Qt::UserRole);
  }
  if (index.data(Qt::EditRole).toString() != value.toString())
    model->setData(index, value, Qt::EditRole);
}

void KxQArgComboBoxBaseDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
  if (index.column() == KxQArgModel::VALUE_COLUMN &&
      index.data(Qt::DisplayRole).toString().isEmpty() &&
      hintOf(index).contains(QLatin1String("Required")))
  {
    drawBackground(painter, option, index);
    if (!myMissingValuePixmap.isNull())
    {
      const QRect cell = option.rect;
      const QRect pix = myMissingValuePixmap.rect();
      const int x = (cell.center().x() - pix.center().x()) + (pix.width() / 2 - cell.width() / 2) + 2;
      const int y = cell.center().y() - pix.center().y();
      painter->drawPixmap(x, y, myMissingValuePixmap);
    }
    return;
  }
  KxQArgBaseDelegate::paint(painter, option, index);
}

// --- booleans -----------------------------------------------------------------

KxQArgBoolListDelegate::KxQArgBoolListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
  setMissingValueIconEnabled(false);
}

QString KxQArgBoolListDelegate::normalizedBoolText(const QString& text)
{
  if (text.startsWith(QLatin1Char('t'), Qt::CaseInsensitive))
    return QStringLiteral("True");
  if (text.startsWith(QLatin1Char('f'), Qt::CaseInsensitive))
    return QStringLiteral("False");
  return text;
}

QString KxQArgBoolListDelegate::cellText(const QModelIndex& index) const
{
  return normalizedBoolText(KxQArgComboBoxBaseDelegate::cellText(index));
}

QString KxQArgBoolListDelegate::valueText(const QModelIndex& index) const
{
  return normalizedBoolText(KxQArgComboBoxBaseDelegate::valueText(index));
}

void KxQArgBoolListDelegate::fillComboBox(QComboBox* comboBox, const QModelIndex&) const
{
  comboBox->insertItem(comboBox->count(), KxQConfigArg::boolToString(false), false);
  comboBox->insertItem(comboBox->count(), KxQConfigArg::boolToString(true), true);
}

// --- fixed choices ------------------------------------------------------------

KxQArgChoicesListDelegate::KxQArgChoicesListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
  setMissingValueIconEnabled(false);
}

void KxQArgChoicesListDelegate::fillComboBox(QComboBox* comboBox, const QModelIndex& index) const
{
  QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHOICES) == true, UNIT))
    return;
  hint.remove(KxQConfigArg::DISPLAY_HINT_CHOICES + QLatin1Char(':'));
  addChoices(comboBox, hint.split(QStringLiteral(";;")));
}

// --- digital inputs and outputs -----------------------------------------------

KxQArgDigitalIOListDelegate::KxQArgDigitalIOListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
  myIsEditable = true;
}

void KxQArgDigitalIOListDelegate::fillComboBox(QComboBox* comboBox,
                                               const QModelIndex& index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgDigitalIOListDelegate::choices(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_DIGITAL_IO) == true, UNIT))
    return QStringList();
  int flags = 255;
  bool isOptional = true;
  QStringList categories;
  if (splitListHint(hint, KxQConfigArg::DISPLAY_HINT_DIGITAL_IO.length(), &categories,
                    &isOptional))
  {
    flags = 0;
    for (const QString& category : categories)
    {
      if (category == QLatin1String("customInputs"))
        flags |= 1;
      else if (category == QLatin1String("customInputsInverted"))
        flags |= 2;
      else if (category == QLatin1String("customOutputs"))
        flags |= 4;
    }
  }
  QStringList fallback;
  if (!valueText(index).isEmpty())
    fallback << valueText(index);
  KxQRobotToolkit* toolkit =
    KxQRobotToolkit::getIt(index.data(KxQArgModel::OWNER_ROBOT_ID_ROLE).toInt());
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return fallback;
  KxQDigitalIOData* inputs = wantsInputs(flags) ? toolkit->getDigitalInputData() : nullptr;
  KxQDigitalIOData* outputs = wantsOutputs(flags) ? toolkit->getDigitalOutputData() : nullptr;
  const bool isInputsOk = !wantsInputs(flags) || inputs != nullptr;
  const bool isOutputsOk = !wantsOutputs(flags) || outputs != nullptr;
  if (!KXQ_ASSERT(isInputsOk && isOutputsOk, UNIT))
    return fallback;
  auto namesOf = [](KxQDigitalIOData* data) {
    QStringList names;
    std::lock_guard<KxQDataSubject> lock(*data);
    for (int row = 0; row < data->rowCount(); ++row)
    {
      const QString name = data->index(row, 0).data(257).toString();
      if (!name.isEmpty())
        names << name;
    }
    return names;
  };
  QStringList inputNames;
  QStringList invertedNames;
  QStringList outputNames;
  if (inputs != nullptr)
  {
    const QStringList names = namesOf(inputs);
    for (const QString& name : names)
    {
      if ((flags & 1) != 0)
        inputNames << name;
      if ((flags & 2) != 0)
        invertedNames << QLatin1Char('!') + name;
    }
  }
  if (outputs != nullptr)
    outputNames = namesOf(outputs);
  QStringList result;
  if (isOptional)
    result << QString();
  return result + inputNames + invertedNames + outputNames;
}

// --- map objects --------------------------------------------------------------

namespace
{
KxQMapData* mapDataOf(const QModelIndex& index)
{
  KxQRobotToolkit* toolkit = KxQRobotToolkit::getIt(index.data(KxQArgModel::ROBOT_ID_ROLE).toInt());
  return toolkit != nullptr ? toolkit->getMapData() : nullptr;
}
} // namespace

KxQArgMapItemListDelegate::KxQArgMapItemListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgMapItemListDelegate::fillComboBox(QComboBox* comboBox, const QModelIndex& index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgMapItemListDelegate::choices(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_MAP_ITEM) == true, UNIT))
    return QStringList();
  QString type;
  int mode = 0;
  bool isOptional = true;
  int heading = 1;
  const bool isSuccess = KxQMapPrototypeMgr::parseTypeSpec(hint, &type, &mode, &isOptional,
                                                           &heading);
  if (!KXQ_ASSERT(isSuccess == true, UNIT))
    return QStringList();
  QStringList result;
  KxQMapData* mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr,
                       "(toolkit != NULL) && (toolkit->getMapData() != NULL)", UNIT))
  {
    if (!valueText(index).isEmpty())
      result << valueText(index);
    return result;
  }
  {
    std::lock_guard<KxQDataSubject> lock(*mapData);
    if (!mapData->isInitialized())
    {
      if (!valueText(index).isEmpty())
        result << valueText(index);
      return result;
    }
    const QStringList types = mapData->prototypeMgr()->findTypeList(type, mode);
    for (const QString& typeName : types)
    {
      QList<KxQCoordDataSubject*> objects;
      mapData->objects(typeName, &objects);
      for (KxQCoordDataSubject* obj : objects)
      {
        if (!KXQ_ASSERT(obj != NULL, UNIT))
          continue;
        if (KxQPoseData* pose = qobject_cast<KxQPoseData*>(obj))
        {
          const bool passes = heading == 1 || (heading == 0 && pose->hasHeading()) ||
                              (heading == 2 && !pose->hasHeading());
          if (!passes)
            continue;
        }
        const QString tag = obj->tag();
        if (!tag.isEmpty())
          result << tag;
      }
    }
  }
  if (isOptional)
    result.prepend(QString());
  return result;
}

// --- map object types ---------------------------------------------------------

KxQArgMapCoordTypeListDelegate::KxQArgMapCoordTypeListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgMapCoordTypeListDelegate::fillComboBox(QComboBox* comboBox,
                                                  const QModelIndex& index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgMapCoordTypeListDelegate::choices(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHILD_OBJECT) == true, UNIT))
    return QStringList();
  QString type;
  int mode = 0;
  bool isOptional = true;
  int heading = 1;
  const bool isSuccess = KxQMapPrototypeMgr::parseTypeSpec(hint, &type, &mode, &isOptional,
                                                           &heading);
  if (!KXQ_ASSERT(isSuccess == true, UNIT))
    return QStringList();
  KxQMapData* mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr,
                       "(toolkit != NULL) && (toolkit->getMapData() != NULL)", UNIT))
    return QStringList();
  QStringList result;
  {
    std::lock_guard<KxQDataSubject> lock(*mapData);
    KxQMapPrototypeMgr* mgr = mapData->prototypeMgr();
    const QStringList types = mgr->findTypeList(type, mode);
    for (const QString& t : types)
    {
      if (!KXQ_ASSERT(!KxQ::isStringEmpty(t), UNIT))
        continue;
      const QString display = mgr->toDisplay(t);
      result << (display.isEmpty() ? t : display);
    }
  }
  if (isOptional || valueText(index).isEmpty())
    result.prepend(QString());
  return result;
}

// --- macros and routes --------------------------------------------------------

KxQArgTaskListDelegate::KxQArgTaskListDelegate(QObject* parent)
  : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgTaskListDelegate::fillComboBox(QComboBox* comboBox, const QModelIndex& index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgTaskListDelegate::choices(const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  const bool isMacro = hint.startsWith(KxQConfigArg::DISPLAY_HINT_MACRO);
  if (!KXQ_ASSERT_TEXT(isMacro || hint.startsWith(KxQConfigArg::DISPLAY_HINT_ROUTE),
                       "(displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_MACRO) == true) || "
                       "displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_ROUTE) == true",
                       UNIT))
    return QStringList();
  const int keywordLength = isMacro ? KxQConfigArg::DISPLAY_HINT_MACRO.length()
                                    : KxQConfigArg::DISPLAY_HINT_ROUTE.length();
  QStringList categories;
  bool isOptional = true;
  splitListHint(hint, keywordLength, &categories, &isOptional);
  categories.removeAll(QString());
  KxQMapData* mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr,
                       "(toolkit != NULL) && (toolkit->getMapData() != NULL)", UNIT))
    return QStringList();
  KxQTaskListData* taskList =
    mapData->taskList(isMacro ? KxQMapData::MACRO_TASK_LIST : KxQMapData::ROUTE_LIST);
  if (!KXQ_ASSERT(taskList != NULL, UNIT))
    return QStringList();
  QStringList result;
  {
    std::lock_guard<KxQDataSubject> lock(*taskList);
    const int count = taskList->taskCount();
    for (int i = 0; i < count; ++i)
    {
      KxQTaskData* task = taskList->taskAt(i);
      if (!KXQ_ASSERT(task != NULL, UNIT))
        continue;
      if (taskMatches(task, categories, false))
        result << task->taskName();
    }
  }
  if (isOptional)
    result.prepend(QString());
  return result;
}

bool KxQArgTaskListDelegate::taskMatches(KxQTaskData* task, const QStringList& categories,
                                         bool includeTemplates)
{
  if (task == nullptr || (task->isMacroTemplate() && !includeTemplates))
    return false;
  if (categories.isEmpty())
    return true;
  const QStringList own = task->taskClassList();
  bool isOwnMatch = false;
  for (const QString& category : own)
    isOwnMatch = isOwnMatch || categories.contains(category, Qt::CaseSensitive);
  KxQHasTaskList* hasLists = dynamic_cast<KxQHasTaskList*>(task);
  if (hasLists == nullptr)
    return isOwnMatch;
  if (!own.isEmpty() && !isOwnMatch)
    return false;
  for (int l = 0; l < hasLists->taskListCount(); ++l)
  {
    KxQTaskListData* childList = hasLists->taskList(l);
    if (!KXQ_ASSERT(childList != NULL, UNIT))
      continue;
    for (int i = 0; i < childList->taskCount(); ++i)
    {
      KxQTaskData* child = childList->taskAt(i);
      if (!KXQ_ASSERT(child != NULL, UNIT))
        continue;
      if (!taskMatches(child, categories, includeTemplates))
        return false;
    }
  }
  return true;
}
