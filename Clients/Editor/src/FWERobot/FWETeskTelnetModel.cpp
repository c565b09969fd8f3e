#include "FWERobot/FWETeskTelnetModel.h"

#include "platform/KxAtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <memory>
#include <mutex>

FWETeskTelnetModel::FWETeskTelnetModel(const QString &host, QObject *receiver, int port)
    : mySocket(nullptr), myReceiver(receiver)
{
  connectToServer(host, port);
}

FWETeskTelnetModel::~FWETeskTelnetModel()
{
  // An open connection ends with its entry and the receiver's event.
  mySocket.disconnectFromServer();
  std::lock_guard<QMutex> lock(myMutex);
  qDeleteAll(myEntries);
  myEntries.clear();
}

bool FWETeskTelnetModel::connectToServer(const QString &host, int port)
{
  if (mySocket.isConnected())
    mySocket.disconnectFromServer();
  myHost = host;
  mySocket.connectToServer(host, this, port);
  return mySocket.isConnected();
}

QDateTime FWETeskTelnetModel::append(int kind, const QByteArray &text)
{
  auto *entry = new FWETeskTelnetEntry;
  entry->kind = kind;
  entry->text = text;
  entry->time = QDateTime::currentDateTime();
  entry->host = myHost;
  std::lock_guard<QMutex> lock(myMutex);
  myEntries.append(entry);
  while (myMaxEntries > 0 && myEntries.size() > myMaxEntries)
  {
    if (!myIsDropLogged)
    {
      qWarning("FWETeskTelnetModel: more than %i entries, the oldest are dropped", myMaxEntries);
      myIsDropLogged = true;
    }
    delete myEntries.takeFirst();
  }
  return entry->time;
}

void FWETeskTelnetModel::sendLine(const QString &line)
{
  if (!mySocket.isConnected())
    return;
  const QByteArray bytes = line.toUtf8();
  mySocket.sendLine(bytes);
  const QDateTime time = append(FWETeskTelnetEntry::CLIENT_TEXT, bytes);
  if (!myReceiver.isNull())
    QCoreApplication::postEvent(
        myReceiver, new FWETeskTelnetModelEvent(FWETeskTelnetModelEvent::SENT, bytes, time));
}

void FWETeskTelnetModel::executeScript(const QStringList &lines)
{
  for (const QString &line : lines)
    sendLine(line);
}

bool FWETeskTelnetModel::saveLog(const QString &path, QString *reason)
{
  QByteArray bytes;
  {
    QTextStream out(&bytes, QIODevice::WriteOnly);
    out.setCodec("UTF-8");
    out.setGenerateByteOrderMark(false);
    out << "# Tesk Telnet Robot Log\n";
    out << "# Machine: " << myHost << "\n";
    out << "# \n";
    std::lock_guard<QMutex> lock(myMutex);
    const QList<FWETeskTelnetEntry *> entries = myEntries;
    out.setFieldAlignment(QTextStream::AlignRight);
    out.setPadChar(QLatin1Char(' '));
    for (const FWETeskTelnetEntry *entry : entries)
    {
      QString source;
      switch (entry->kind)
      {
      case FWETeskTelnetEntry::CLIENT_TEXT:
        source = QStringLiteral("** Client **");
        break;
      case FWETeskTelnetEntry::CONNECT_TEXT:
        source = QStringLiteral("* Connect  *");
        break;
      default:
        source = entry->host;
        break;
      }
      const QStringList pieces =
          QString::fromUtf8(entry->text).split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
      for (const QString &piece : pieces)
      {
        out.setFieldWidth(20);
        out << entry->timeText();
        out.setFieldWidth(15);
        out << source;
        out.setFieldWidth(5);
        out << " ";
        out << piece.trimmed();
        out << "\n";
      }
    }
    out.setFieldWidth(0);
    out.flush();
  }
  return writeWhole(bytes, path, reason);
}

void FWETeskTelnetModel::handleDataReceived(const QByteArray &bytes)
{
  const QDateTime time = append(FWETeskTelnetEntry::SERVER_TEXT, bytes);
  if (!myReceiver.isNull())
    QCoreApplication::postEvent(
        myReceiver, new FWETeskTelnetModelEvent(FWETeskTelnetModelEvent::RECEIVED, bytes, time));
}

void FWETeskTelnetModel::handleConnected()
{
  append(FWETeskTelnetEntry::CONNECT_TEXT, ("Connected to " + myHost).toUtf8());
  if (!myReceiver.isNull())
  {
    FWETeskTelnetModelEvent e(FWETeskTelnetModelEvent::CONNECTED, QByteArray(),
                              QDateTime::currentDateTime());
    myReceiver->event(&e);
  }
}

void FWETeskTelnetModel::handleDisconnected()
{
  append(FWETeskTelnetEntry::CONNECT_TEXT, ("Disconnected from " + myHost).toUtf8());
  if (!myReceiver.isNull())
  {
    FWETeskTelnetModelEvent e(FWETeskTelnetModelEvent::DISCONNECTED, QByteArray(),
                              QDateTime::currentDateTime());
    myReceiver->event(&e);
  }
}

void FWETeskTelnetModel::handleSocketError(QAbstractSocket::SocketError) {}

QList<FWETeskTelnetEntry> FWETeskTelnetModel::entries()
{
  std::lock_guard<QMutex> lock(myMutex);
  QList<FWETeskTelnetEntry> copy;
  for (const FWETeskTelnetEntry *entry : myEntries)
    copy.append(*entry);
  return copy;
}

void FWETeskTelnetModel::setMaxEntries(int maxEntries)
{
  std::lock_guard<QMutex> lock(myMutex);
  myMaxEntries = maxEntries;
  while (myMaxEntries > 0 && myEntries.size() > myMaxEntries)
    delete myEntries.takeFirst();
}

bool FWETeskTelnetModel::readLines(QStringList &lines, const QString &path, int maxLines,
                                   QString *reason)
{
  // Only a regular file: a pipe or a device could hold the read up or
  // never end.
  if (!QFileInfo(path).isFile())
    return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
  // Room for a line of MAX_LINE_LENGTH characters of up to four bytes each
  // and its line end: no more of a longer line is read.
  const qint64 room = qint64(MAX_LINE_LENGTH) * 4 + 3;
  QStringList read;
  // Reading stops at the limit: the rest of a long file is never read.
  for (int number = 1; (maxLines < 0 || read.size() < maxLines) && !file.atEnd(); ++number)
  {
    const QByteArray bytes = file.readLine(room);
    if (bytes.isEmpty())
      break;
    QString line = decoder->toUnicode(bytes);
    if (line.endsWith(QLatin1Char('\n')))
      line.chop(1);
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    if (line.size() > MAX_LINE_LENGTH)
    {
      qWarning("FWETeskTelnetModel::readLines() %s: line %d is longer than %d characters",
               QFile::encodeName(path).constData(), number, MAX_LINE_LENGTH);
      if (reason != nullptr)
        *reason =
            QCoreApplication::translate("FWETeskTelnetModel",
                                        "Line %1 is longer than the %2 characters a line may hold.")
                .arg(number)
                .arg(MAX_LINE_LENGTH);
      return false;
    }
    read.append(line);
  }
  lines += read;
  return true;
}

bool FWETeskTelnetModel::writeLines(const QStringList &lines, const QString &path, QString *reason)
{
  QByteArray bytes;
  {
    QTextStream out(&bytes, QIODevice::WriteOnly);
    out.setCodec(QTextCodec::codecForLocale());
    for (const QString &line : lines)
      out << line.trimmed() << "\n";
  }
  return writeWhole(bytes, path, reason);
}

bool FWETeskTelnetModel::writeWhole(const QByteArray &bytes, const QString &path, QString *reason)
{
  KxAtomicFile file(QFile::encodeName(path).toStdString());
  if (file.open() && file.write(bytes.constData(), size_t(bytes.size())) && file.commit())
    return true;
  qWarning("FWETeskTelnetModel: %s", file.getErrorText().c_str());
  if (reason != nullptr)
    *reason = QString::fromLocal8Bit(file.getReason().c_str());
  return false;
}
