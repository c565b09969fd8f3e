#ifndef KXQTESTUTIL_H
#define KXQTESTUTIL_H

// Qt-only test helpers: waiting while the event loop runs, and a toolkit
// fake. Everything else comes from fwtesting/TestUtil.h.

#include "KxQCore/KxQEnv.h"
#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QThread>
#include <QVariantList>
#include <QtGlobal>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace kxqtest
{
/// Runs the event loop until cond holds or the deadline passes. A template
/// like fwtest::waitFor, so a source that sees both (a unity batch) gets an
/// ambiguous call instead of silently waiting without the event loop.
template <class Cond>
bool waitFor(Cond cond, int timeoutMs = 20000)
{
  QElapsedTimer timer;
  timer.start();
  while (!cond())
  {
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

/// The bound of a wait for work that a busy machine slows many times over
/// (a map of tens of thousands of objects read, drawn, saved or closed, a
/// fleet's logins): a wait this long is a hang, whatever the load.
const int HANG_MS = 300000;

/// waitFor bounded by HANG_MS: a wait for work, which fails only on a hang.
template <class Cond>
bool waitForWork(Cond cond)
{
  return waitFor(cond, HANG_MS);
}

/// Like waitFor, but looks at cond after every turn of the event loop: for
/// a state that lasts a number of turns the test sets (a load of one object
/// a turn), which one of waitFor's runs of events may pass whole.
template <class Cond>
bool waitTurnByTurn(Cond cond, int timeoutMs = 20000)
{
  QElapsedTimer timer;
  timer.start();
  // Ends a turn's wait for events when nothing else comes.
  QTimer tick;
  tick.start(5);
  while (!cond())
  {
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

/// Delivers every posted event, deferred deletions included, and waits for
/// the settings saves on their way to the disk.
inline void flushEvents()
{
  for (int i = 0; i < 3; ++i)
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  KxQUserPrefs::waitForBackgroundSaves();
}

/// Replaces the environment singleton by a fresh one.
inline void resetEnv()
{
  KxQEnv::deleteIt();
  flushEvents();
  // An earlier environment's shutdown stopped the network thread.
  KxQClientBaseManager::restartIt();
}

/// A fresh environment of organisation "Quorvane" whose settings go under an
/// application name of their own.
inline void resetEnv(const QString &appName)
{
  resetEnv();
  KxQEnv::getIt()->setOrganization("Quorvane");
  KxQEnv::getIt()->setAppName(appName);
}

/// The settings store of the environment's organisation and application, as
/// the preferences wrote it (posted events delivered first).
inline std::unique_ptr<QSettings> settingsStore()
{
  flushEvents();
  return std::unique_ptr<QSettings>(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                  KxQEnv::getIt()->organization(),
                                                  KxQEnv::getIt()->appName()));
}

/// Unregisters and deletes every toolkit the test left with the environment
/// (they are not the environment's to delete).
inline void clearToolkits()
{
  KxQEnv *env = KxQEnv::getIt();
  for (int id : env->robotIds(false))
  {
    QPointer<KxQRobotToolkit> toolkit = env->getRobotToolkit(id);
    env->clearRobotToolkit(id);
    delete toolkit.data();
  }
}

/// Collects Qt's messages (assertion warnings among them) while alive; one
/// capture at a time. With warningsOnly, debug and info messages are passed by.
class MessageCapture
{
public:
  explicit MessageCapture(bool warningsOnly = false)
      : myPrevious(nullptr), myIsWarningsOnly(warningsOnly)
  {
    {
      // Worker threads log too: they find the capture under the lock.
      std::lock_guard<std::mutex> guard(lock());
      current() = this;
    }
    myPrevious = qInstallMessageHandler(&MessageCapture::handle);
  }
  ~MessageCapture()
  {
    qInstallMessageHandler(myPrevious);
    std::lock_guard<std::mutex> guard(lock());
    current() = nullptr;
  }
  MessageCapture(const MessageCapture &) = delete;
  MessageCapture &operator=(const MessageCapture &) = delete;

  /// How many messages hold the text.
  int count(const QString &text) const
  {
    std::lock_guard<std::mutex> guard(lock());
    int n = 0;
    for (const QString &message : messages)
      if (message.contains(text))
        ++n;
    return n;
  }
  bool contains(const QString &text) const { return count(text) > 0; }

  QStringList messages;

private:
  static MessageCapture *&current()
  {
    static MessageCapture *capture = nullptr;
    return capture;
  }
  /// Guards the current capture and its messages.
  static std::mutex &lock()
  {
    static std::mutex mutex;
    return mutex;
  }
  static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
  {
    std::lock_guard<std::mutex> guard(lock());
    MessageCapture *capture = current();
    if (capture == nullptr)
      return;
    if (capture->myIsWarningsOnly && (type == QtDebugMsg || type == QtInfoMsg))
      return;
    capture->messages.append(message);
  }

  QtMessageHandler myPrevious;
  bool myIsWarningsOnly;
};

/// A toolkit without a connection whose identity the test chooses, on the
/// toolkit base the test needs.
template <class Base>
class FakeToolkitOf : public Base
{
public:
  FakeToolkitOf(int id, const QString &name, bool isCentral = false, int parentId = 0)
      : Base(id), myName(name), myIsCentral(isCentral), myParentId(parentId),
        myIsThreadFinished(true)
  {
  }

  QString robotName() override { return myName; }
  bool isCentralServer() override { return myIsCentral; }
  bool isSubRobot() override { return myParentId != 0; }
  int parentRobotId() override { return myParentId; }
  bool isConnectThreadFinished() override { return myIsThreadFinished; }
  void requestRestart() override {}
  void init() override {}
  KxQMainStatus *getMainStatus() override { return nullptr; }
  KxQRobotCommander *getRobotCommander() override { return nullptr; }
  bool isDataAvailable(const QString &) override { return false; }
  QStringList auxDataNames() override { return QStringList(); }
  KxQRobotProducer *getRobotProducer() override { return nullptr; }
  KxQClientDistanceRemainingProducer *getClientDistanceRemainingProducer() override
  {
    return nullptr;
  }
  KxQCommMonitorProducer *getCommMonitorProducer() override { return nullptr; }
  KxQDockingStatusProducer *getDockingStatusProducer() override { return nullptr; }
  KxQMappingStatusProducer *getMappingStatusProducer() override { return nullptr; }
  KxQRobotStatusProducer *getRobotStatusProducer() override { return nullptr; }
  KxQSafetyStatusProducer *getSafetyStatusProducer() override { return nullptr; }

  using Base::setConnected;
  using Base::setErrorMessage;
  using Base::setExitErrorCode;
  using Base::setInit;
  using Base::setStatusMessage;

  QString myName;
  bool myIsCentral;
  int myParentId;
  bool myIsThreadFinished;
};

/// A plain toolkit (a class of its own, so subclasses can name it).
class FakeToolkit : public FakeToolkitOf<KxQRobotToolkit>
{
public:
  using FakeToolkitOf<KxQRobotToolkit>::FakeToolkitOf;
};

/// A client toolkit: its producers scale their intervals to the fleet and
/// take the connection preferences.
class FakeClientToolkit : public FakeToolkitOf<KxQClientRobotToolkit>
{
public:
  using FakeToolkitOf<KxQClientRobotToolkit>::FakeToolkitOf;
  KxQClientRobotUserPrefs *connectRequestIntervalPrefs() override
  {
    return KxQClientRobotUserPrefs::getIt();
  }
  /// Initialised without a connection of its own.
  void setInit(bool isInit = true) override { KxQRobotToolkit::setInit(isInit); }
};
/// A commander that records the commands sent, each as its id followed by
/// its arguments; every command is available.
class RecordingCommander : public KxQRobotCommander
{
public:
  explicit RecordingCommander(int robotId) : KxQRobotCommander(robotId) {}
  bool isCommandAvailable(int) override { return true; }
  bool isCommandEnabled(int) override { return true; }
  bool sendCommand(int id, int value) override { return record({id, value}); }
  bool sendCommand(int id, const QString &text, int value) override
  {
    return record({id, text, value});
  }
  bool sendCommand(int id, const QString &text1, const QString &text2, int value1,
                   int value2) override
  {
    return record({id, text1, text2, value1, value2});
  }
  bool sendCommand(int id, const QString &text1, const QString &text2) override
  {
    return record({id, text1, text2});
  }
  bool sendCommand(int id, const QString &text) override { return record({id, text}); }
  bool sendCommand(int id) override { return record({id}); }

  QList<QVariantList> sent;

private:
  bool record(const QVariantList &command)
  {
    sent.append(command);
    return true;
  }
};

/// Answers every standard message box that opens while alive by clicking
/// the button with the given text (mnemonic marks ignored); keeps the texts
/// of the boxes it answered.
class BoxAnswerer
{
public:
  explicit BoxAnswerer(const QString &buttonText) : myButtonText(buttonText)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout,
                     [this]
                     {
                       for (QWidget *widget : QApplication::topLevelWidgets())
                       {
                         QMessageBox *box = qobject_cast<QMessageBox *>(widget);
                         if (box == nullptr || !box->isVisible())
                           continue;
                         for (QAbstractButton *button : box->buttons())
                           if (button->text().remove('&') == myButtonText)
                           {
                             texts.append(box->text());
                             button->click();
                             return;
                           }
                       }
                     });
    myTimer.start();
  }
  void setButtonText(const QString &text) { myButtonText = text; }

  QStringList texts;

private:
  QString myButtonText;
  QTimer myTimer;
};

/// The polls armed to answer what a test brings up that have not answered
/// yet (see armedPoll).
inline QList<QPointer<QTimer>> &armedPolls()
{
  static QList<QPointer<QTimer>> polls;
  return polls;
}

/// A timer that polls for something to answer (a dialog, a box): one whose
/// answer never came goes as its test ends (dropArmedPolls, from the Qt
/// test main), so that it cannot answer a later test's dialog.
inline QTimer *armedPoll(QObject *parent = nullptr)
{
  auto *poll = new QTimer(parent);
  armedPolls().append(QPointer<QTimer>(poll));
  return poll;
}

/// Deletes the armed polls still there.
inline void dropArmedPolls()
{
  const QList<QPointer<QTimer>> polls = armedPolls();
  armedPolls().clear();
  for (const QPointer<QTimer> &poll : polls)
    delete poll.data();
}

/// Runs act on the modal dialog of class D once it is up, from inside the
/// dialog's own exec; the caller then starts what opens it.
template <class D = QDialog>
void whenModal(const std::function<void(D *)> &act)
{
  QTimer *poll = armedPoll();
  QObject::connect(poll, &QTimer::timeout,
                   [poll, act]
                   {
                     D *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
                     if (dialog == nullptr || !dialog->isVisible())
                       return;
                     poll->stop();
                     poll->deleteLater();
                     act(dialog);
                   });
  poll->start(10);
}

/// Chooses path in a file dialog as a user does: its folder, then its name
/// in the name box. Once the box has the focus (the window's activation
/// can come first), selectFile leaves the box as it is: the name is typed.
inline void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
  const QFileInfo info(path);
  dialog->setDirectory(info.absolutePath());
  dialog->selectFile(info.fileName());
  auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  if (nameBox != nullptr && nameBox->text() != info.fileName())
    nameBox->setText(info.fileName());
}

/// The first row whose first column reads text, or -1.
inline int tableRowOf(QTableWidget *table, const QString &text)
{
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == text)
      return row;
  return -1;
}

/// Keeps a picture of a widget for a person to look at, in the folder
/// FW_SCREENSHOT_DIR names (none without it).
inline void saveShot(QWidget *widget, const QString &name)
{
  const QString dir = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (dir.isEmpty() || widget == nullptr || !QDir().mkpath(dir))
    return;
  widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

/// The project's icon folder (resources/icons/) in the checkout the tests
/// were built from, so pictures show the real icons; empty if absent.
inline QString projectIconFolder()
{
  const QDir dir(QStringLiteral(FW_PROJECT_SOURCE_DIR "/resources/icons"));
  return dir.exists(QStringLiteral("robot")) ? dir.path() + QLatin1Char('/') : QString();
}

} // namespace kxqtest

#endif // KXQTESTUTIL_H
