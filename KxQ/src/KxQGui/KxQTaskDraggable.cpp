#include "KxQGui/KxQTaskDraggable.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQArgTaskBuilderSequence.h"
#include "KxQMap/KxQArgTaskBuilderSwitch.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQRouteInfoGoalAttr.h"
#include "KxQMap/KxQRouteInfoGoalTask.h"
#include "KxQMap/KxQRouteInfoMacroTask.h"
#include "KxQMap/KxQRouteInfoRobotTask.h"
#include "KxQMap/KxQRouteInfoRouteTask.h"
#include "KxQMap/KxQRouteInfoTask.h"
#include "KxQTaskModel/KxQTaskData.h"

#include "config/KxArgumentBuilder.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QtDebug>

#include <memory>

namespace
{
const char *UNIT = "KxQGui/KxQTaskDraggable";
const char *const MIME_FORMAT = "application/x-kxqtask";
const QString SEPARATOR = QStringLiteral(";");
const QString ESCAPED_SEPARATOR = QStringLiteral("\\x3b");
const char *const INFO_TYPE = "RouteInfo";

// The descriptors of dragged task lines, by keyword, and the builder that
// writes with them: made once, GUI thread only, never freed.
QMap<QString, KxQRouteInfo *> *ourRegistry = nullptr;
KxQArgTaskBuilderSwitch *ourTaskBuilder = nullptr;

/// The map data at the root of a task's tree.
KxQMapData *mapDataOf(KxQTaskData *task)
{
  for (KxQTaskData *t = task; t != nullptr; t = t->parentTask())
    if (auto *map = qobject_cast<KxQMapData *>(t->owner()))
      return map;
  return nullptr;
}

/// Keeps the descriptors pointing at a map only while they work for it.
class BuilderContext
{
public:
  BuilderContext(KxQArgTaskBuilder *builder, KxQMapData *mapData) : myBuilder(builder)
  {
    myBuilder->setMapData(mapData);
  }
  ~BuilderContext() { myBuilder->setMapData(nullptr); }
  BuilderContext(const BuilderContext &) = delete;
  BuilderContext &operator=(const BuilderContext &) = delete;

private:
  KxQArgTaskBuilder *myBuilder;
};
} // namespace

KxQTaskDraggable::KxQTaskDraggable(QObject *dragSource) : QDrag(dragSource), myKind(DEFAULT_KIND) {}

KxQTaskDraggable::KxQTaskDraggable(int kind, const QList<KxQTaskData *> &tasks, QObject *dragSource,
                                   const QString &)
    : QDrag(dragSource), myKind(kind)
{
  setTasks(tasks);
}

KxQTaskDraggable::~KxQTaskDraggable() = default;

void KxQTaskDraggable::setTasks(const QList<KxQTaskData *> &tasks)
{
  if (!KXQ_ASSERT_TEXT(!tasks.isEmpty(), "!taskList.isEmpty()", UNIT))
    return;
  KxQArgTaskBuilder *builder = taskBuilder();
  if (!KXQ_ASSERT_TEXT(builder != nullptr, "builder != NULL", UNIT))
    return;
  BuilderContext context(builder, mapDataOf(tasks.first()));
  KxQArgTaskBuilder::Lines lines;
  int status = KxQArgTaskBuilder::NOT_TAKEN;
  for (KxQTaskData *task : tasks)
  {
    status = builder->addArgBuilder(&lines, nullptr, task, nullptr);
    if (status == KxQArgTaskBuilder::FAILED)
      break;
  }
  myTaskText = QString();
  if (status != KxQArgTaskBuilder::FAILED && !lines.empty())
  {
    myTaskText = QLatin1String("");
    for (KxArgumentBuilder *line : lines)
      if (KXQ_ASSERT_TEXT(line != nullptr, "arg != NULL", UNIT))
        myTaskText += encodeLine(QString::fromUtf8(line->getFullString())) + SEPARATOR;
  }
  for (KxArgumentBuilder *line : lines)
    delete line;
}

QList<KxQTaskData *> KxQTaskDraggable::decodeTaskInfos(const QString &text, KxQMapData *mapData)
{
  QList<KxQTaskData *> result;
  KxQArgTaskBuilder *builder = taskBuilder();
  if (builder == nullptr)
    return result;
  BuilderContext context(builder, mapData);
  KxQRouteInfo::resetParseState();
  KxQTaskData *last = nullptr;
  for (const QString &part : lines(text))
  {
    std::unique_ptr<KxArgumentBuilder> args(KxQArgInfo::createArgumentBuilder());
    args->addPlain(part.toUtf8().constData());
    if (args->getArgc() == 0)
      continue;
    KxQRouteInfo *info = infoForKeyword(QString::fromUtf8(args->getArg(0)));
    if (!KXQ_ASSERT_TEXT(info != nullptr, "taskInfo != NULL", UNIT))
      continue;
    if (!KXQ_ASSERT_TEXT(info->process(args.get()) == KxQArgInfo::DONE, "isSuccess", UNIT))
      continue;
    KxQTaskData *current = KxQRouteInfo::currentTask();
    if (current != nullptr && current != last)
    {
      result.append(current);
      last = current;
    }
  }
  KxQRouteInfo::resetParseState();
  return result;
}

KxQArgTaskBuilder *KxQTaskDraggable::taskBuilder()
{
  if (ourTaskBuilder == nullptr)
    infoForKeyword(QStringLiteral("Task"));
  KXQ_ASSERT_TEXT(ourTaskBuilder != nullptr, "ourTaskBuilder != NULL", UNIT);
  return ourTaskBuilder;
}

KxQRouteInfo *KxQTaskDraggable::infoForKeyword(const QString &keyword)
{
  if (ourRegistry == nullptr)
  {
    delete ourTaskBuilder;
    ourRegistry = new QMap<QString, KxQRouteInfo *>();
    auto add = [](KxQRouteInfo *info)
    {
      ourRegistry->insert(info->getKeyword(), info);
      return info;
    };
    KxQRouteInfo *task = add(new KxQRouteInfoTask(nullptr, "Task", INFO_TYPE, false));
    KxQRouteInfo *robotTask =
        add(new KxQRouteInfoRobotTask(nullptr, "RobotTask", INFO_TYPE, false));
    KxQRouteInfo *goalTask = add(new KxQRouteInfoGoalTask(nullptr, "GoalTask", INFO_TYPE, true));
    KxQRouteInfo *macroTask = add(new KxQRouteInfoMacroTask(nullptr, "MacroTask", INFO_TYPE));
    KxQRouteInfo *routeTask = add(new KxQRouteInfoRouteTask(nullptr, "RouteTask", INFO_TYPE));
    auto *goalSequence = new KxQArgTaskBuilderSequence();
    goalSequence->addTaskBuilder(goalTask);
    for (int i = 0; i < 4; ++i)
      goalSequence->addTaskBuilder(add(new KxQRouteInfoGoalAttr(nullptr, i, INFO_TYPE)));
    auto *builder = new KxQArgTaskBuilderSwitch(task);
    builder->addTaskBuilder(goalSequence);
    builder->addTaskBuilder(routeTask);
    builder->addTaskBuilder(macroTask);
    builder->addTaskBuilder(robotTask);
    ourTaskBuilder = builder;
  }
  return ourRegistry->value(keyword, nullptr);
}

QString KxQTaskDraggable::taskText() const
{
  return myTaskText;
}

int KxQTaskDraggable::kind() const
{
  return myKind;
}

void KxQTaskDraggable::setTaskText(const QString &text)
{
  myTaskText = text;
}

QString KxQTaskDraggable::mimeFormat()
{
  return QString::fromLatin1(MIME_FORMAT);
}

bool KxQTaskDraggable::hasTaskMimeData(const QMimeData *mimeData)
{
  return mimeData != nullptr && mimeData->hasFormat(mimeFormat());
}

QDataStream &operator<<(QDataStream &stream, const KxQTaskDraggable &drag)
{
  stream << drag.myTaskText << qint32(drag.myKind);
  return stream;
}

QByteArray KxQTaskDraggable::payload(const QString &text, int kind)
{
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // The byte layout peers read: Qt 5.9's stream, big-endian.
  stream.setVersion(QDataStream::Qt_5_9);
  stream << text << qint32(kind);
  return bytes;
}

QMimeData *KxQTaskDraggable::createMimeData() const
{
  auto *mimeData = new QMimeData();
  mimeData->setData(mimeFormat(), payload(myTaskText, myKind));
  return mimeData;
}

bool KxQTaskDraggable::readMimeData(const QMimeData *mimeData, QString *text, int *kind)
{
  if (!hasTaskMimeData(mimeData))
    return false;
  QDataStream stream(mimeData->data(mimeFormat()));
  stream.setVersion(QDataStream::Qt_5_9);
  QString readText;
  qint32 readKind = 0;
  stream >> readText >> readKind;
  if (stream.status() != QDataStream::Ok)
  {
    qWarning("KxQTaskDraggable::readMimeData() payload cut short or damaged");
    return false;
  }
  if (text != nullptr)
    *text = readText;
  if (kind != nullptr)
    *kind = readKind;
  return true;
}

QString KxQTaskDraggable::encodeLine(const QString &line)
{
  QString encoded = line;
  return encoded.replace(SEPARATOR, ESCAPED_SEPARATOR);
}

QString KxQTaskDraggable::decodeLine(const QString &line)
{
  QString decoded = line;
  return decoded.replace(ESCAPED_SEPARATOR, SEPARATOR);
}

QStringList KxQTaskDraggable::lines(const QString &text)
{
  QStringList result;
  for (const QString &part : text.split(SEPARATOR, Qt::KeepEmptyParts))
    if (!part.isEmpty())
      result.append(decodeLine(part));
  return result;
}
