#ifndef FWEMENUFILE_H
#define FWEMENUFILE_H

#include "KxQGui/KxQPopupMenu.h"

#include <QList>
#include <QStringList>

class QAction;
class QMainWindow;

/// The main window's File menu: the file actions, the robot submenus for
/// opening, saving and transferring robot files, and the recent files,
/// rebuilt at every opening between the fixed entries and Exit.
class FWEMenuFile : public KxQPopupMenu
{
  Q_OBJECT

public:
  enum
  {
    RECENT_FILE_DATA = 100
  };

  FWEMenuFile(QMainWindow *parent, const char *name);
  ~FWEMenuFile() override;

  /// The submenu entry "Save on Ro&bot", null without robot server actions.
  QAction *saveOnRobotAction() const { return mySaveOnRobotAction; }
  QList<QAction *> recentFileActions() const { return myRecentFileActions; }

public slots:
  virtual void handleAboutToShow();
  virtual void handleTriggered(QAction *action);
  virtual void handleHovered(QAction *action);
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleCanSaveChanged(bool isEnabled);

public:
  /// The current file (when set) followed by the file history.
  virtual QStringList recentFileList();
  /// The path of a recent-file entry's data; null for other data.
  virtual QString recentFile(int actionData);

private:
  QAction *mySaveOnRobotAction = nullptr;
  QAction *myExitAction = nullptr;
  QList<QAction *> myRecentFileActions;
};

#endif // FWEMENUFILE_H
