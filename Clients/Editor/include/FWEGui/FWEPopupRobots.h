#ifndef FWEPOPUPROBOTS_H
#define FWEPOPUPROBOTS_H

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QStringList>

class KxQAction;
class KxQActionPlusString;
class KxQStringHistoryUserPrefs;

/// Robot servers by name, numbered for the keyboard, rebuilt on every
/// opening; the chosen name goes to a string action. The names are those of
/// a string history (recent servers), or the connected robots without one;
/// an extra action closes the menu.
class FWEPopupRobots : public QMenu
{
  Q_OBJECT

public:
  FWEPopupRobots(KxQAction *extraAction, KxQActionPlusString *receiver,
                 KxQStringHistoryUserPrefs *names);
  ~FWEPopupRobots() override;

  virtual QString robotNameOfAction(int data);
  QStringList robotNames() const { return myRobotNames; }

public slots:
  virtual void handleAboutToShow();
  virtual void handlePopupHovered(QAction *action);
  virtual void handlePopupTriggered(QAction *action);

private:
  QPointer<KxQAction> myActionPtr;
  QPointer<KxQActionPlusString> myReceiverPtr;
  QPointer<KxQStringHistoryUserPrefs> myNamesPtr;
  QStringList myRobotNames;
  QList<QAction *> myActions;
};

#endif // FWEPOPUPROBOTS_H
