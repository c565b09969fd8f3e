#include "KxQGui/KxQMessageMgr.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCloseMessageEvent.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQShowMessageEvent.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <list>
#include <map>
#include <mutex>

namespace
{
const char *UNIT = "KxQGui/KxQMessageMgr";
const char *DATE_FORMAT = "M/d, h:mm AP";

/// The icons a robot may ask for: information, warning, critical, question.
int knownIcon(int icon)
{
  return icon >= 1 && icon <= 4 ? icon : 0;
}
} // namespace

struct KxQMessageMgr::Private
{
  Private(int robotId, bool isAlwaysShow)
      : myRobotId(robotId), myMutex(QMutex::Recursive), myIsDismissed(false), myDayCount(-1),
        myTimer(nullptr), myIsAlwaysShow(isAlwaysShow), myIsShowImmediately(isAlwaysShow)
  {
  }

  int myRobotId;
  QMutex myMutex;
  std::map<int, QPointer<KxQMessageBox>> myPopups;
  /// Popup ids in the order their boxes were made, oldest first.
  std::list<int> myPopupOrder;
  QPointer<KxQMessageBox> myMotdBox;
  bool myIsDismissed;
  QString myMotd;
  QDateTime myLastUpdated;
  int myDayCount;
  QString myLastUpdatedText;
  QTimer *myTimer;
  bool myIsAlwaysShow;
  bool myIsShowImmediately;
};

KxQMessageMgr::KxQMessageMgr(int robotId, bool isAlwaysShow)
    : QObject(nullptr), d(new Private(robotId, isAlwaysShow))
{
  d->myTimer = new QTimer(this);
  d->myTimer->setObjectName(QStringLiteral("KxQMessageMgrMOTDTimer"));
  connect(d->myTimer, SIGNAL(timeout()), this, SLOT(handleMessageOfTheDayTimeout()));
  d->myTimer->start(MESSAGE_OF_THE_DAY_TIMER_MSEC);
}

KxQMessageMgr::~KxQMessageMgr()
{
  qDebug("%sKxQMessageMgr::dtor()", prefix());
  // The boxes belong to the main widget and go when they close.
  std::lock_guard<QMutex> locker(d->myMutex);
  for (auto &entry : d->myPopups)
  {
    if (!entry.second.isNull())
      entry.second->hide();
  }
  if (!d->myMotdBox.isNull())
    d->myMotdBox->hide();
}

int KxQMessageMgr::robotId() const
{
  return d->myRobotId;
}

const char *KxQMessageMgr::prefix() const
{
  return KxQ::robotName(d->myRobotId);
}

QString KxQMessageMgr::toRichText(const QString &robotText)
{
  return KxQ::richFromPlain(robotText);
}

void KxQMessageMgr::lock()
{
  d->myMutex.lock();
}

void KxQMessageMgr::unlock()
{
  d->myMutex.unlock();
}

bool KxQMessageMgr::isShowImmediately()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  return d->myIsShowImmediately;
}

void KxQMessageMgr::setShowImmediately(bool isShowImmediately)
{
  std::lock_guard<QMutex> locker(d->myMutex);
  d->myIsShowImmediately = d->myIsAlwaysShow || isShowImmediately;
}

void KxQMessageMgr::showMessageBox(int id)
{
  KxQMessageBox *box = messageBox(id);
  if (box != nullptr)
    box->show();
}

void KxQMessageMgr::showMessages()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  for (auto &entry : d->myPopups)
  {
    if (KXQ_ASSERT_TEXT(!entry.second.isNull(), "box != NULL", UNIT))
      entry.second->show();
  }
  if (!d->myIsDismissed && !d->myMotd.isEmpty() && !d->myMotdBox.isNull())
  {
    d->myMotdBox->setText(messageOfTheDayText());
    d->myMotdBox->show();
  }
}

void KxQMessageMgr::hideMessages()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  for (auto &entry : d->myPopups)
  {
    if (KXQ_ASSERT_TEXT(!entry.second.isNull(), "box != NULL", UNIT))
      entry.second->hide();
  }
  if (!d->myMotdBox.isNull())
    d->myMotdBox->hide();
}

int KxQMessageMgr::messageCount()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  int count = 0;
  for (auto &entry : d->myPopups)
  {
    if (!entry.second.isNull())
      ++count;
  }
  if (!d->myIsDismissed && !d->myMotd.isEmpty() && !d->myMotdBox.isNull())
    ++count;
  return count;
}

void KxQMessageMgr::postShowMessage(int id, const QString &title, const QString &message, int icon,
                                    const QString &button0, const QString &button1,
                                    const QString &button2, int defaultButton, int escapeButton,
                                    const QString &showAgainKey)
{
  QCoreApplication::postEvent(
      this, new KxQShowMessageEvent(id, title, message, QDateTime::currentDateTime(), icon, button0,
                                    button1, button2, defaultButton, escapeButton, showAgainKey));
}

void KxQMessageMgr::postCloseMessage(int id, const QString &reason)
{
  QCoreApplication::postEvent(this, new KxQCloseMessageEvent(id, reason));
}

KxQMessageBox *KxQMessageMgr::messageBox(int id)
{
  std::lock_guard<QMutex> locker(d->myMutex);
  if (id == MESSAGE_OF_THE_DAY_ID)
    return d->myMotdBox.data();
  auto it = d->myPopups.find(id);
  return it != d->myPopups.end() ? it->second.data() : nullptr;
}

bool KxQMessageMgr::hasMessageOfTheDay()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  return !d->myMotd.isEmpty() && !d->myMotdBox.isNull();
}

QString KxQMessageMgr::messageOfTheDay()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  return d->myMotd;
}

QString KxQMessageMgr::messageOfTheDayLastUpdated()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  return d->myDayCount >= 0 ? d->myLastUpdatedText : QString("");
}

void KxQMessageMgr::showMessageOfTheDay()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  if (d->myMotdBox.isNull())
    return;
  d->myMotdBox->setText(messageOfTheDayText());
  d->myMotdBox->show();
}

void KxQMessageMgr::setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated)
{
  std::unique_lock<QMutex> locker(d->myMutex);
  if (text == d->myMotd)
    return;
  KxQ::copyText(&d->myMotd, text);
  d->myLastUpdated = lastUpdated;
  d->myDayCount = -1;
  if (!text.isEmpty())
  {
    d->myIsDismissed = false;
    locker.unlock();
    QCoreApplication::postEvent(
        this, new KxQShowMessageEvent(MESSAGE_OF_THE_DAY_ID, QString(""), text, lastUpdated, 1,
                                      QString(), QString(), QString(), 0, 0, QString()));
    QCoreApplication::postEvent(
        this, new KxQEmitSignalEvent(SIGNAL_MESSAGE_OF_THE_DAY_CHANGED, new QVariant(text)));
    return;
  }
  const bool isBoxAlive = !d->myMotdBox.isNull();
  locker.unlock();
  if (isBoxAlive)
    postCloseMessage(MESSAGE_OF_THE_DAY_ID, QString(""));
}

void KxQMessageMgr::setMessageOfTheDay(const QString &text)
{
  {
    std::lock_guard<QMutex> locker(d->myMutex);
    KxQ::copyText(&d->myMotd, text);
    d->myLastUpdated = QDateTime::currentDateTime();
    d->myDayCount = -1;
  }
  handleMessageOfTheDayTimeout();
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_MESSAGE_OF_THE_DAY_CHANGED, new QVariant(text)));
}

bool KxQMessageMgr::showMessage(int id, const QString &title, const QString &message,
                                const QDateTime &, int icon, const QString &button0,
                                const QString &button1, const QString &button2, int defaultButton,
                                int escapeButton, const QString &showAgainKey)
{
  std::unique_lock<QMutex> locker(d->myMutex);
  const QString text = id == MESSAGE_OF_THE_DAY_ID ? messageOfTheDayText() : toRichText(message);

  if (id == MESSAGE_OF_THE_DAY_ID && !d->myMotdBox.isNull())
  {
    KxQMessageBox *box = d->myMotdBox.data();
    box->setText(text);
    const bool isShowing = d->myIsShowImmediately;
    locker.unlock();
    if (isShowing)
      box->show();
    else
      emit messagePending(d->myRobotId, id);
    flashWhenSingleRobot();
    return true;
  }
  auto existing = d->myPopups.find(id);
  if (existing != d->myPopups.end() && !existing->second.isNull())
  {
    qWarning("KxQMessageMgr::showMessage() ID = %i already in use, the following msg not "
             "displayed: %s",
             id, text.toUtf8().constData());
    return false;
  }

  if (!showAgainKey.isEmpty() && !KxQOptionalMessageBox::isShowMessage(showAgainKey))
    return true;
  if (id != MESSAGE_OF_THE_DAY_ID)
    makeRoomForPopup();

  QWidget *main = KxQApplication::getMainWidget();
  KxQMessageBox *box = nullptr;
  if (showAgainKey.isEmpty())
    box = new KxQMessageBox(main, "KxQMessageMgrBox", Qt::Dialog);
  else
    box = new KxQOptionalMessageBox(showAgainKey, main, "KxQMessageMgrBox", Qt::Dialog);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAutoClose(false);
  const QString appName = KxQEnv::getIt()->appName();
  box->setWindowTitle(title.isEmpty() ? appName : tr("%1 - %2").arg(appName, title));
  // Robot texts are escaped: markup shows as text.
  box->setTextFormat(Qt::RichText);
  box->setText(text);
  box->setIcon(knownIcon(icon));
  const bool isInactive = button0.compare(tr("Inactive"), Qt::CaseInsensitive) == 0;
  if (!isInactive)
    box->setButtonText(0, button0.isEmpty() ? tr("OK") : button0);
  box->setButtonText(1, button1);
  box->setButtonText(2, button2);
  if (isInactive)
  {
    // Made only to keep the numbering of the others.
    if (box->button(0) != nullptr)
      box->button(0)->hide();
  }
  else
    box->setWindowFlags((box->windowFlags() | Qt::CustomizeWindowHint) &
                        ~Qt::WindowCloseButtonHint);
  box->setDefaultButton(defaultButton);
  box->setEscapeButton(escapeButton);
  box->adjustSize();

  if (id == MESSAGE_OF_THE_DAY_ID)
  {
    d->myMotdBox = box;
    connect(box, SIGNAL(buttonClicked(int)), this, SLOT(handleMessageOfTheDayButtonClicked(int)));
  }
  else
  {
    d->myPopups[id] = box;
    d->myPopupOrder.remove(id);
    d->myPopupOrder.push_back(id);
    connect(box, SIGNAL(aboutToClose()), this, SLOT(handleMessageAboutToClose()));
    connect(box, SIGNAL(buttonClicked(int)), this, SLOT(handleMessageButtonClicked(int)));
  }
  const bool isShowing = d->myIsShowImmediately;
  locker.unlock();
  if (isShowing && main != nullptr)
    box->show();
  else
    emit messagePending(d->myRobotId, id);
  flashWhenSingleRobot();
  return true;
}

void KxQMessageMgr::makeRoomForPopup()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  // A robot may open popups faster than anyone answers them.
  for (auto it = d->myPopups.begin(); it != d->myPopups.end();)
  {
    if (it->second.isNull())
    {
      d->myPopupOrder.remove(it->first);
      it = d->myPopups.erase(it);
    }
    else
      ++it;
  }
  while (d->myPopups.size() >= MAX_OPEN_POPUPS && !d->myPopupOrder.empty())
  {
    const int oldest = d->myPopupOrder.front();
    auto it = d->myPopups.find(oldest);
    if (it == d->myPopups.end())
    {
      d->myPopupOrder.pop_front();
      continue;
    }
    KxQMessageBox *box = it->second.data();
    qWarning("%sKxQMessageMgr::showMessage() %i popups open, the oldest, ID = %i, is dropped: %s",
             prefix(), int(d->myPopups.size()), oldest, box->windowTitle().toUtf8().constData());
    removeMessage(box);
    box->close();
  }
}

void KxQMessageMgr::flashWhenSingleRobot()
{
  KxQEnv *env = KxQEnv::getIt();
  KxQRobotToolkit *toolkit = env->getRobotToolkit(d->myRobotId);
  const bool isCentral = toolkit != nullptr && toolkit->isCentralServer();
  if (!env->isMultiRobot() || isCentral)
    KxQMessageBox::flashMainWindow();
}

bool KxQMessageMgr::doCloseMessage(int id, const QString &reason)
{
  std::unique_lock<QMutex> locker(d->myMutex);
  KxQMessageBox *box = messageBox(id);
  if (box != nullptr)
  {
    if (id != MESSAGE_OF_THE_DAY_ID)
      removeMessage(box);
    if (messageCount() == 0)
      KxQMessageBox::stopFlashMainWindow();
    box->setMinimumSize(box->size());
    box->setText(toRichText(reason));
    box->startClose();
    return true;
  }
  qDebug() << prefix() << "KxQMessageMgr::doCloseMessage()"
           << "cannot find msg ID =" << id << "close reason =" << reason;
  locker.unlock();
  emit messageClosed(d->myRobotId, id);
  return false;
}

void KxQMessageMgr::removeMessage(KxQMessageBox *box)
{
  std::unique_lock<QMutex> locker(d->myMutex);
  const int id = messageId(box);
  if (id == -1)
    return;
  d->myPopups.erase(id);
  d->myPopupOrder.remove(id);
  locker.unlock();
  emit messageClosed(d->myRobotId, id);
}

int KxQMessageMgr::messageId(KxQMessageBox *box)
{
  if (!KXQ_ASSERT_TEXT(box != nullptr, "message != NULL", UNIT))
    return -1;
  std::lock_guard<QMutex> locker(d->myMutex);
  for (auto &entry : d->myPopups)
  {
    if (entry.second.data() == box)
      return entry.first;
  }
  return -1;
}

void KxQMessageMgr::handleMessageButtonClicked(int button)
{
  if (!KXQ_ASSERT_TEXT((button >= 0) && (button < KxQMessageBox::MAX_BUTTON_COUNT),
                       "(button >= 0) && (button < KxQMessageBox::MAX_BUTTON_COUNT)", UNIT))
    return;
  KxQMessageBox *box = qobject_cast<KxQMessageBox *>(sender());
  if (!KXQ_ASSERT_TEXT(box != nullptr, "box != NULL", UNIT))
    return;
  const int id = messageId(box);
  if (!KXQ_ASSERT_TEXT(id != -1, "id != -1", UNIT))
  {
    qDebug() << prefix() << "KxQMessageMgr::handleMessageButtonClicked()"
             << "cannot find msg, btn =" << button;
    return;
  }
  // The box stays locked until the robot closes it.
  sendButtonClicked(id, button);
}

void KxQMessageMgr::handleMessageAboutToClose()
{
  KxQMessageBox *box = qobject_cast<KxQMessageBox *>(sender());
  if (KXQ_ASSERT_TEXT(box != nullptr, "box != NULL", UNIT))
    removeMessage(box);
}

void KxQMessageMgr::handleMessageOfTheDayButtonClicked(int)
{
  std::lock_guard<QMutex> locker(d->myMutex);
  d->myIsDismissed = true;
  if (!d->myMotdBox.isNull())
    d->myMotdBox->hide();
}

void KxQMessageMgr::handleMessageOfTheDayTimeout()
{
  std::lock_guard<QMutex> locker(d->myMutex);
  if (updateLastUpdated() && !d->myMotdBox.isNull() && d->myMotdBox->isVisible())
    d->myMotdBox->setText(messageOfTheDayText());
}

bool KxQMessageMgr::updateLastUpdated()
{
  std::unique_lock<QMutex> locker(d->myMutex);
  QString text;
  if (d->myLastUpdated.isValid() && d->myLastUpdated.toSecsSinceEpoch() != 0)
  {
    const int days = int(d->myLastUpdated.daysTo(QDateTime::currentDateTime()));
    if (days == d->myDayCount)
      return false;
    const QString time = d->myLastUpdated.toString(QLatin1String(DATE_FORMAT));
    d->myDayCount = days;
    if (days < 0)
      text = tr("(Last updated: %1)").arg(time);
    else if (days == 0)
      text = tr("(Last updated today: %1)").arg(time);
    else if (days == 1)
      text = tr("(Last updated yesterday: %1)").arg(time);
    else
      text = tr("(Last updated %1 days ago: %2)").arg(days).arg(time);
  }
  else
    d->myDayCount = -1;
  KxQ::copyText(&d->myLastUpdatedText, text);
  locker.unlock();
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_LAST_UPDATED_CHANGED, new QVariant(text)));
  return true;
}

QString KxQMessageMgr::messageOfTheDayText()
{
  // The toolkit is asked before the lock: the environment is never entered
  // holding it.
  QString title;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(d->myRobotId);
  if (toolkit != nullptr)
  {
    const QString name = toolkit->robotName();
    title =
        toolkit->isCentralServer()
            ? tr("%1 %2 Message of the Day").arg(KxQEnv::getIt()->centralServerShortName(), name)
            : tr("Robot %1's Message of the Day").arg(name);
  }
  std::lock_guard<QMutex> locker(d->myMutex);
  updateLastUpdated();
  return tr("<qt><b><center><nobr>%1</nobr></center></b><p>%2</p><br><p><nobr>%3</nobr></p></qt>")
      .arg(toRichText(title), toRichText(d->myMotd), toRichText(d->myLastUpdatedText));
}

void KxQMessageMgr::destroyLater()
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DESTROY));
  deleteLater();
}

bool KxQMessageMgr::hasMainWidget()
{
  return KxQApplication::getMainWidget() != nullptr;
}

bool KxQMessageMgr::connectMainWidgetSet(const QObject *receiver, const char *method)
{
  KxQApplication *app = KxQApplication::getIt();
  if (app == nullptr)
    return false;
  connect(app, SIGNAL(mainWidgetSet()), receiver, method);
  return true;
}

void KxQMessageMgr::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  switch (int(event->type()))
  {
  case KxQShowMessageEvent::EVENT_TYPE:
  {
    KxQShowMessageEvent *show = dynamic_cast<KxQShowMessageEvent *>(event);
    if (KXQ_ASSERT_TEXT(show != nullptr, "showEvt != NULL", UNIT))
      showMessage(show->myId, show->myTitle, show->myMessage, show->myTime, show->myIcon,
                  show->myButton0, show->myButton1, show->myButton2, show->myDefaultButton,
                  show->myEscapeButton, show->myShowAgainKey);
    return;
  }
  case KxQCloseMessageEvent::EVENT_TYPE:
  {
    KxQCloseMessageEvent *close = dynamic_cast<KxQCloseMessageEvent *>(event);
    if (KXQ_ASSERT_TEXT(close != nullptr, "closeEvt != NULL", UNIT))
      doCloseMessage(close->myId, close->myReason);
    return;
  }
  case KxQEmitSignalEvent::EVENT_TYPE:
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "signalEvt != NULL", UNIT))
      return;
    const QString text =
        signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toString() : QString();
    switch (signalEvent->mySignalCode)
    {
    case SIGNAL_MESSAGE_OF_THE_DAY_CHANGED:
      emit messageOfTheDayChanged(text);
      return;
    case SIGNAL_LAST_UPDATED_CHANGED:
      emit messageOfTheDayLastUpdatedChanged(text);
      return;
    case SIGNAL_DESTROY:
    {
      std::lock_guard<QMutex> locker(d->myMutex);
      emit destroyed(nullptr);
      emit destroyed(this);
      disconnect();
      return;
    }
    default:
      break;
    }
    break;
  }
  default:
    break;
  }
  QObject::customEvent(event);
}
