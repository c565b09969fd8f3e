#ifndef KXQMESSAGEMGR_H
#define KXQMESSAGEMGR_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class KxQMessageBox;

/// The messages of one robot: its popups, kept by the id the robot gave them
/// and shown as non-modal boxes on the main window, and its message of the
/// day (id -1) with a last-updated text that a one-minute timer keeps
/// current. At most MAX_OPEN_POPUPS popup boxes live at once: the oldest
/// make way for new ones, with a log line each. Show and close requests may come from any thread;
/// the boxes are made and changed in the manager's own (GUI) thread. Robot texts are shown escaped,
/// never as markup.
class KxQMessageMgr : public QObject, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum
  {
    MESSAGE_OF_THE_DAY_ID = -1,
    MESSAGE_OF_THE_DAY_TIMER_MSEC = 60000,
    MAX_OPEN_POPUPS = 40
  };

  enum SignalCode
  {
    SIGNAL_MESSAGE_OF_THE_DAY_CHANGED = 68201,
    SIGNAL_LAST_UPDATED_CHANGED = 68202,
    SIGNAL_DESTROY = 68203
  };

  KxQMessageMgr(int robotId, bool isAlwaysShow);
  ~KxQMessageMgr() override;

  int robotId() const override;
  void destroyLater() override;

  /// A robot text as markup that shows it as it is, line feeds as breaks.
  static QString toRichText(const QString &robotText);

  virtual bool isShowImmediately();
  virtual void setShowImmediately(bool isShowImmediately);
  virtual void showMessageBox(int id);
  virtual void showMessages();
  virtual void hideMessages();
  /// Live popup boxes, and the message of the day while it waits to be seen.
  virtual int messageCount();
  virtual void postShowMessage(int id, const QString &title, const QString &message, int icon,
                               const QString &button0, const QString &button1,
                               const QString &button2, int defaultButton, int escapeButton,
                               const QString &showAgainKey);
  virtual void postCloseMessage(int id, const QString &reason);
  /// The live box of a popup id (-1: of the message of the day), or null.
  virtual KxQMessageBox *messageBox(int id);
  virtual bool hasMessageOfTheDay();
  virtual QString messageOfTheDay();
  virtual QString messageOfTheDayLastUpdated();
  virtual void showMessageOfTheDay();
  /// A new text and the time it was last updated, on the client's clock.
  virtual void setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated);
  virtual void setMessageOfTheDay(const QString &text);

signals:
  void messagePending(int robotId, int messageId);
  void messageClosed(int robotId, int messageId);
  void messageOfTheDayChanged(QString message);
  void messageOfTheDayLastUpdatedChanged(QString lastUpdated);

public slots:
  virtual void handleMessageButtonClicked(int button);
  virtual void handleMessageAboutToClose();
  virtual void handleMessageOfTheDayButtonClicked(int button);
  virtual void handleMessageOfTheDayTimeout();

protected:
  /// Tells the robot which button of a popup the user pressed.
  virtual void sendButtonClicked(int id, int button) = 0;
  virtual bool showMessage(int id, const QString &title, const QString &message,
                           const QDateTime &time, int icon, const QString &button0,
                           const QString &button1, const QString &button2, int defaultButton,
                           int escapeButton, const QString &showAgainKey);
  virtual bool doCloseMessage(int id, const QString &reason);
  virtual void removeMessage(KxQMessageBox *box);
  virtual int messageId(KxQMessageBox *box);
  virtual void lock();
  virtual void unlock();
  virtual QString messageOfTheDayText();
  /// Remakes the last-updated text when the day count changed; whether it
  /// did.
  virtual bool updateLastUpdated();

  void customEvent(QEvent *event) override;

  /// Whether the application's main widget, the boxes' parent, is set.
  static bool hasMainWidget();
  /// Connects the application's mainWidgetSet() to a receiver's slot
  /// (SLOT(...)); false without an application.
  static bool connectMainWidgetSet(const QObject *receiver, const char *method);

private:
  /// The robot-name prefix of the log lines.
  const char *prefix() const;
  /// Asks for attention in the task bar, unless other robots may be meant.
  void flashWhenSingleRobot();
  /// Closes the oldest popup boxes until one more fits under the bound.
  void makeRoomForPopup();

  struct Private;
  std::unique_ptr<Private> d;
};

#endif // KXQMESSAGEMGR_H
