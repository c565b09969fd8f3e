#include "KxQGui/KxQTaskDraggable.h"

#include "KxQCore/KxQGlobal.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QtDebug>

namespace
{
const char* UNIT = "KxQGui/KxQTaskDraggable";
const char* const MIME_FORMAT = "application/x-kxqtask";
const QString SEPARATOR = QStringLiteral(";");
const QString ESCAPED_SEPARATOR = QStringLiteral("\\x3b");
} // namespace

KxQTaskDraggable::KxQTaskDraggable(QObject* dragSource)
  : QDrag(dragSource), myKind(DEFAULT_KIND)
{
}

KxQTaskDraggable::KxQTaskDraggable(int kind, const QList<KxQTaskData*>& tasks, QObject* dragSource,
                                   const QString&)
  : QDrag(dragSource), myKind(kind)
{
  setTasks(tasks);
}

KxQTaskDraggable::~KxQTaskDraggable() = default;

void KxQTaskDraggable::setTasks(const QList<KxQTaskData*>& tasks)
{
  if (!KXQ_ASSERT_TEXT(!tasks.isEmpty(), "!taskList.isEmpty()", UNIT))
    return;
  myTaskText = QString();
  qWarning("KxQTaskDraggable::setTasks() no route-info line descriptors to write %d task(s)",
           tasks.size());
}

QString KxQTaskDraggable::taskText() const
{
  return myTaskText;
}

int KxQTaskDraggable::kind() const
{
  return myKind;
}

void KxQTaskDraggable::setTaskText(const QString& text)
{
  myTaskText = text;
}

QString KxQTaskDraggable::mimeFormat()
{
  return QString::fromLatin1(MIME_FORMAT);
}

bool KxQTaskDraggable::hasTaskMimeData(const QMimeData* mimeData)
{
  return mimeData != nullptr && mimeData->hasFormat(mimeFormat());
}

QDataStream& operator<<(QDataStream& stream, const KxQTaskDraggable& drag)
{
  stream << drag.myTaskText << qint32(drag.myKind);
  return stream;
}

QByteArray KxQTaskDraggable::payload(const QString& text, int kind)
{
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // The byte layout peers read: Qt 5.9's stream, big-endian.
  stream.setVersion(QDataStream::Qt_5_9);
  stream << text << qint32(kind);
  return bytes;
}

QMimeData* KxQTaskDraggable::createMimeData() const
{
  auto* mimeData = new QMimeData();
  mimeData->setData(mimeFormat(), payload(myTaskText, myKind));
  return mimeData;
}

bool KxQTaskDraggable::readMimeData(const QMimeData* mimeData, QString* text, int* kind)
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

QString KxQTaskDraggable::encodeLine(const QString& line)
{
  QString encoded = line;
  return encoded.replace(SEPARATOR, ESCAPED_SEPARATOR);
}

QString KxQTaskDraggable::decodeLine(const QString& line)
{
  QString decoded = line;
  return decoded.replace(ESCAPED_SEPARATOR, SEPARATOR);
}

QStringList KxQTaskDraggable::lines(const QString& text)
{
  QStringList result;
  for (const QString& part : text.split(SEPARATOR, Qt::KeepEmptyParts))
    if (!part.isEmpty())
      result.append(decodeLine(part));
  return result;
}
