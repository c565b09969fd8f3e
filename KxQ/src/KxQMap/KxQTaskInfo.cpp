#include "KxQMap/KxQTaskInfo.h"
#include "KxQMap/KxQTaskInfoArgDesc.h"
#include "KxQMap/KxQTaskInfoGoalTaskDesc.h"
#include "KxQMap/KxQTaskInfoTaskDesc.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxArgumentBuilder.h"
#include "config/KxConfigArg.h"

#include <QtDebug>

#include <climits>
#include <cmath>
#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQTaskInfo";

/// The categories after the first (which the task was made with); empty
/// ones are left out.
void addFurtherClasses(KxQTaskData *task, const QStringList &classes)
{
  for (int i = 1; i < classes.size(); ++i)
    if (!classes.at(i).isEmpty())
      task->addTaskClass(classes.at(i));
}
} // namespace

KxQTaskInfo::KxQTaskInfo(KxQMapData *mapData, const char *keyword, const char *infoType,
                         int taskListIndex)
    : KxQArgInfo(mapData, keyword, infoType), myTaskListIndex(taskListIndex)
{
}

KxQTaskListData *KxQTaskInfo::workList()
{
  KxQTaskListData *list = mapData() != nullptr ? mapData()->taskList(myTaskListIndex) : nullptr;
  KXQ_ASSERT_TEXT(list != nullptr,
                  "(mapData() != NULL) && (mapData()->taskList(myTaskListIndex) != NULL)", UNIT);
  return list;
}

// ---------------------------------------------------------------------------
KxQTaskInfoTaskDesc::KxQTaskInfoTaskDesc(KxQMapData *mapData, const char *keyword,
                                         const char *infoType, int taskListIndex)
    : KxQTaskInfo(mapData, keyword, infoType, taskListIndex)
{
  setDefaultParamText(QStringLiteral("Desc"), "");
  setDefaultParamText(QStringLiteral("Class"), "");
  setDefaultParamInt(QStringLiteral("NumArgs"), 0);
  setDefaultParamText(QStringLiteral("Label"), "");
}

int KxQTaskInfoTaskDesc::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                       KxConfigArg *)
{
  return writeTaskLine(lines, task, true);
}

int KxQTaskInfoTaskDesc::writeTaskLine(Lines *lines, KxQTaskData *task, bool withLabel)
{
  if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT) || lines == nullptr)
    return ERROR;
  std::unique_ptr<KxArgumentBuilder> line(createArgumentBuilder());
  addKeyword(line.get());
  const QString name = task->taskName();
  addParam(line.get(), QStringLiteral("Name"), name);
  addParam(line.get(), QStringLiteral("Desc"), task->description());
  const QStringList classes = task->taskClassList();
  if (!classes.isEmpty())
    addParam(line.get(), QStringLiteral("Class"), classes.join(QLatin1Char('|')));
  if (withLabel)
  {
    const QString label = task->className();
    if (!label.isEmpty() && label != name)
      addParam(line.get(), QStringLiteral("Label"), label);
  }
  lines->push_back(line.release());
  return DONE;
}

bool KxQTaskInfoTaskDesc::processParams()
{
  KxQTaskListData *list = workList();
  if (list == nullptr)
    return false;
  const QString name = getParam(QStringLiteral("Name"));
  if (name.isEmpty())
  {
    qWarning("KxQTaskInfoTaskDesc::processParams() cannot add task with no name");
    return false;
  }
  const QString description = getParam(QStringLiteral("Desc"));
  const QString classText = getParam(QStringLiteral("Class"));
  const QStringList classes =
      classText.isEmpty() ? QStringList() : classText.split(QLatin1Char('|'));
  const QString label = getParam(QStringLiteral("Label"));
  bool ok = false;
  const int numArgs = getParamInt(QStringLiteral("NumArgs"), &ok);
  if (!ok)
  {
    qWarning("KxQTaskInfoTaskDesc::processParams() invalid numArgs = %s, task %s not created",
             getParam(QStringLiteral("NumArgs")).toUtf8().constData(), name.toUtf8().constData());
    return false;
  }
  if (list->findTask(name) != nullptr)
  {
    qWarning("KxQTaskInfoTaskDesc::processParams() task \"%s\" already defined; skipping second "
             "defn...",
             name.toUtf8().constData());
    return false;
  }
  KxQTaskData *task = createTask(name, description, classes, numArgs, nullptr);
  if (task == nullptr)
  {
    qWarning("KxQTaskInfoTaskDesc::processParams() error creating task \"%s\".",
             name.toUtf8().constData());
    return false;
  }
  if (!label.isEmpty())
    task->setClassName(label);
  if (myTaskListIndex == KxQMapData::ROBOT_TASK_LIST)
    if (KxQArgModel *params = task->params())
      params->setData(QModelIndex(), false, KxQArgModel::EDITABLE_ROLE);
  if (!list->append(task, true))
  {
    delete task;
    return false;
  }
  return true;
}

KxQTaskData *KxQTaskInfoTaskDesc::createTask(const QString &name, const QString &description,
                                             const QStringList &classes, int, QObject *parent)
{
  auto *task = new KxQTaskData(name, description, classes.value(0), mapData(), parent);
  addFurtherClasses(task, classes);
  return task;
}

// ---------------------------------------------------------------------------
KxQTaskInfoGoalTaskDesc::KxQTaskInfoGoalTaskDesc(KxQMapData *mapData, const char *keyword,
                                                 const char *infoType, int taskListIndex)
    : KxQTaskInfoTaskDesc(mapData, keyword, infoType, taskListIndex)
{
}

int KxQTaskInfoGoalTaskDesc::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                           KxConfigArg *)
{
  if (qobject_cast<KxQGoalTaskData *>(task) == nullptr)
    return NOTHING_DONE;
  // A goto task's class is the text shown for its goal, not a label of its own.
  return writeTaskLine(lines, task, false);
}

KxQTaskData *KxQTaskInfoGoalTaskDesc::createTask(const QString &name, const QString &description,
                                                 const QStringList &classes, int, QObject *parent)
{
  auto *task = new KxQGoalTaskData(name, description, classes.value(0), mapData(), parent);
  addFurtherClasses(task, classes);
  if (KxQArgModel *params = task->params())
    params->clear();
  return task;
}

// ---------------------------------------------------------------------------
KxQTaskInfoArgDesc::KxQTaskInfoArgDesc(KxQMapData *mapData, const char *keyword,
                                       const char *infoType, int taskListIndex)
    : KxQTaskInfo(mapData, keyword, infoType, taskListIndex)
{
  setDefaultParamText(QStringLiteral("Desc"), "");
  setDefaultParamText(QStringLiteral("Value"), "");
  setDefaultParamInt(QStringLiteral("Length"), 0);
  setDefaultParamText(QStringLiteral("Display"), "");
  myPriorityMap = {{"Important", 0}, {"Normal", 1}, {"Detailed", 2}};
  myTypeMap = {{"int", KxConfigArg::INT},
               {"double", KxConfigArg::DOUBLE},
               {"string", KxConfigArg::STRING},
               {"bool", KxConfigArg::BOOL},
               {"list", KxConfigArg::LIST}};
}

int KxQTaskInfoArgDesc::getParamPriority(const QString &name, bool *ok)
{
  const auto it = myPriorityMap.find(key(getParam(name)));
  if (ok != nullptr)
    *ok = it != myPriorityMap.end();
  return it != myPriorityMap.end() ? it->second : 1;
}

int KxQTaskInfoArgDesc::getParamType(const QString &name, bool *ok)
{
  const auto it = myTypeMap.find(key(getParam(name)));
  if (ok != nullptr)
    *ok = it != myTypeMap.end();
  return it != myTypeMap.end() ? it->second : 0;
}

QString KxQTaskInfoArgDesc::typeName(int type)
{
  for (const auto &entry : myTypeMap)
    if (entry.second == type)
      return QString::fromStdString(entry.first);
  return QString();
}

QString KxQTaskInfoArgDesc::priorityName(int priority)
{
  for (const auto &entry : myPriorityMap)
    if (entry.second == priority)
      return QString::fromStdString(entry.first);
  return QString();
}

int KxQTaskInfoArgDesc::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                      KxConfigArg *taskParam)
{
  if (!KXQ_ASSERT_TEXT((task != nullptr) && (taskParam != nullptr),
                       "(task != NULL) && (taskParam != NULL)", UNIT) ||
      lines == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> line(createArgumentBuilder());
  addKeyword(line.get());
  addParam(line.get(), QStringLiteral("Name"), QString::fromUtf8(taskParam->getName()));
  addParam(line.get(), QStringLiteral("Parent"), task->taskName());
  const int type = taskParam->getType();
  const QString typeText = typeName(type);
  const QString priorityText = priorityName(taskParam->getConfigPriority());
  if (!typeText.isEmpty())
    addParam(line.get(), QStringLiteral("Type"), typeText);
  if (!priorityText.isEmpty())
    addParam(line.get(), QStringLiteral("Priority"), priorityText);
  addParam(line.get(), QStringLiteral("Desc"), QString::fromUtf8(taskParam->getDescription()));
  const std::string parentPath = taskParam->getParentPathName('|');
  if (!parentPath.empty())
    addParam(line.get(), QStringLiteral("ParentParam"), QString::fromStdString(parentPath));
  bool handled = true;
  switch (type)
  {
  case KxConfigArg::INT:
    addParamInt(line.get(), QStringLiteral("Value"), taskParam->getInt());
    if (taskParam->getMinInt() != INT_MIN)
      addParamInt(line.get(), QStringLiteral("Min"), taskParam->getMinInt());
    if (taskParam->getMaxInt() != INT_MAX)
      addParamInt(line.get(), QStringLiteral("Max"), taskParam->getMaxInt());
    break;
  case KxConfigArg::DOUBLE:
    addParamDouble(line.get(), QStringLiteral("Value"), taskParam->getDouble());
    if (taskParam->getMinDouble() != -HUGE_VAL)
      addParamDouble(line.get(), QStringLiteral("Min"), taskParam->getMinDouble());
    if (taskParam->getMaxDouble() != HUGE_VAL)
      addParamDouble(line.get(), QStringLiteral("Max"), taskParam->getMaxDouble());
    break;
  case KxConfigArg::STRING:
    if (const char *text = taskParam->getString())
      addParam(line.get(), QStringLiteral("Value"), QString::fromUtf8(text));
    break;
  case KxConfigArg::BOOL:
    addParamBool(line.get(), QStringLiteral("Value"), taskParam->getBool());
    break;
  case KxConfigArg::LIST:
    break;
  default:
    qWarning("KxQTaskInfoArgDesc::addArgBuilder() unexpected param type = %s (%i)",
             KxConfigArg::toString(KxConfigArg::Type(type)), type);
    handled = false;
  }
  const char *hint = taskParam->getDisplayHint();
  if (hint != nullptr && hint[0] != '\0')
    addParam(line.get(), QStringLiteral("Display"), QString::fromUtf8(hint));
  addParam(line.get(), QStringLiteral("Label"), QString::fromUtf8(taskParam->getDisplayName()));
  if (typeText.isEmpty() || priorityText.isEmpty() || !handled)
    return ERROR;
  lines->push_back(line.release());
  return DONE;
}

bool KxQTaskInfoArgDesc::buildParam(int type, const QString &name, KxConfigArg *out)
{
  const QByteArray nameText = name.toUtf8();
  const QByteArray description = getParam(QStringLiteral("Desc")).toUtf8();
  bool ok = false;
  switch (type)
  {
  case KxConfigArg::INT:
  {
    const int value = getParamInt(QStringLiteral("Value"));
    int minimum = getParamInt(QStringLiteral("Min"), &ok);
    if (!ok)
      minimum = INT_MIN;
    int maximum = getParamInt(QStringLiteral("Max"), &ok);
    if (!ok)
      maximum = INT_MAX;
    *out = KxConfigArg(nameText.constData(), value, description.constData(), minimum, maximum);
    return true;
  }
  case KxConfigArg::DOUBLE:
  {
    const double value = getParamDouble(QStringLiteral("Value"));
    double minimum = getParamDouble(QStringLiteral("Min"), &ok);
    if (!ok)
      minimum = -HUGE_VAL;
    double maximum = getParamDouble(QStringLiteral("Max"), &ok);
    if (!ok)
      maximum = HUGE_VAL;
    *out = KxConfigArg(nameText.constData(), value, description.constData(), minimum, maximum, 5);
    return true;
  }
  case KxConfigArg::STRING:
  {
    const QString value = getParam(QStringLiteral("Value"));
    const int length = getParamInt(QStringLiteral("Length"), &ok);
    if (!ok)
      return false;
    if (length != 0 && length != value.length())
      qWarning("KxQTaskInfoArgDesc::processParams() string arg (%s) is unexpected length (%i)",
               value.toUtf8().constData(), length);
    out->copyAndDetach(
        KxConfigArg(nameText.constData(), value.toUtf8().constData(), description.constData()));
    return true;
  }
  case KxConfigArg::BOOL:
  {
    getParam(QStringLiteral("Value"), &ok);
    if (!ok)
      return false;
    *out = KxConfigArg(nameText.constData(), getParamBool(QStringLiteral("Value")),
                       description.constData());
    return true;
  }
  case KxConfigArg::LIST:
    *out = KxConfigArg(KxConfigArg::LIST, nameText.constData(), description.constData());
    return true;
  default:
    return false;
  }
}

bool KxQTaskInfoArgDesc::processParams()
{
  KxQTaskListData *list = workList();
  if (list == nullptr)
    return false;
  const QString name = getParam(QStringLiteral("Name"));
  if (name.isEmpty())
  {
    qWarning("KxQTaskInfoArgDesc::processParams() cannot add arg with no name");
    return false;
  }
  const QString parent = getParam(QStringLiteral("Parent"));
  if (parent.isEmpty())
  {
    qWarning("KxQTaskInfoArgDesc::processParams() cannot add arg with no parent");
    return false;
  }
  bool ok = false;
  const int priority = getParamPriority(QStringLiteral("Priority"), &ok);
  if (!ok)
  {
    qWarning("KxQTaskInfoArgDesc::processParams() invalid priority = %s",
             getParam(QStringLiteral("Priority")).toUtf8().constData());
    return false;
  }
  const int type = getParamType(QStringLiteral("Type"), &ok);
  if (!ok)
  {
    qWarning("KxQTaskInfoArgDesc::processParams() invalid type = %s",
             getParam(QStringLiteral("Type")).toUtf8().constData());
    return false;
  }
  KxQTaskData *task = list->findTask(parent);
  if (task == nullptr)
  {
    qWarning("KxQTaskInfoArgDesc::processParams() cannot find task = %s for arg = %s",
             parent.toUtf8().constData(), name.toUtf8().constData());
    return false;
  }
  KxConfigArg param;
  bool result = buildParam(type, name, &param);
  if (result)
  {
    param.setConfigPriority(priority);
    const QString display = getParam(QStringLiteral("Display"));
    if (!display.isEmpty())
      param.setDisplayHint(display.toUtf8().constData());
    // The label is written back on save; keep one that is not the name.
    const QString label = getParam(QStringLiteral("Label"));
    if (!label.isEmpty() && label != name)
      param.setDisplayName(label.toUtf8().constData());
    result = addParamToTask(task, &param, getParam(QStringLiteral("ParentParam")));
  }
  if (!result)
    qWarning("KxQTaskInfoArgDesc::processParams() error processing param %s in task %s",
             name.toUtf8().constData(), parent.toUtf8().constData());
  return result;
}

bool KxQTaskInfoArgDesc::addParamToTask(KxQTaskData *task, KxConfigArg *param,
                                        const QString &parentPath)
{
  if (task == nullptr || param == nullptr || task->params() == nullptr)
    return false;
  if (parentPath.isEmpty())
    return task->addParam(param);
  KxConfigArg *list = task->params()->findArg(parentPath.split(QLatin1Char('|')));
  if (list != nullptr && list->isListType())
    return list->addArg(*param);
  qDebug() << "KxQTaskInfoArgDesc::addParamToTask()"
           << "error finding param: " << parentPath;
  return false;
}
