#ifndef FWETASKLISTDOWNLOADDIALOG_H
#define FWETASKLISTDOWNLOADDIALOG_H

#include "KxQGui/KxQMessageBox.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class FWEEditMapWindow;
class KxQMapData;
class KxQMessageBox;
class KxQRobotTaskData;
class KxQTaskData;
class KxQTaskListData;
class QButtonGroup;

/// Brings a map's copy of the robot's task list ("Robot Tasks") up to date
/// with the robot's own list, by adding all or replacing all, and updates
/// or removes the references the map's other lists hold, as one undo step.
class FWETaskListDownloadDialog : public QDialog
{
  Q_OBJECT

public:
  typedef QList<KxQTaskData *> TaskList;

  /// The outcome of a comparison for the automatic mode.
  enum Outcome
  {
    NO_CHANGES = 0,
    ONLY_NOT_ON_ROBOT = 1,
    NO_MAP_TASKS = 2,
    CHANGES = 3
  };

  /// The lists one comparison fills.
  struct Changes
  {
    TaskList notOnRobot;
    TaskList newTasks;
    TaskList mapParams;
    TaskList robotParams;
    TaskList mapClasses;
    TaskList robotClasses;
    TaskList mapDescriptions;
    TaskList robotDescriptions;
  };

  FWETaskListDownloadDialog(const QString &title, int robotId, KxQRobotTaskData *robotTasks,
                            FWEEditMapWindow *mapWindow, QWidget *parent = nullptr,
                            const char *name = nullptr, bool isModal = false,
                            Qt::WindowFlags flags = Qt::WindowFlags(), bool isAutomatic = false);
  ~FWETaskListDownloadDialog() override;

  void setMapData(KxQMapData *mapData);
  void showUnlessDone();
  bool isDone() const { return myIsDone; }
  QButtonGroup *buttonGroup() const { return myButtonGroup; }
  KxQMessageBox *notificationBox() const { return myNotificationBox.data(); }

  /// Compares the robot's list with map list 0; true when anything differs.
  static bool findTaskChanges(KxQRobotTaskData *robotTasks, KxQTaskListData *mapTasks,
                              Changes *changes, bool *isClassesChanged = nullptr);
  static QString formatTaskList(const TaskList &tasks);
  static TaskList mergeTaskLists(const TaskList &first, const TaskList &second);
  static KxQTaskData *findTaskByName(const QString &name, const TaskList &tasks);

  int classifyChanges();
  void findTaskReferences(const TaskList &tasks, TaskList *containers, TaskList *referred);
  void updateTaskReferences(const TaskList &containers, const TaskList &referred,
                            const TaskList &robotParams, const TaskList &robotClasses,
                            const TaskList &robotDescriptions);
  void removeTaskReferences(const TaskList &containers, const TaskList &tasks);

  /// Applies a download; false when the user cancelled or it could not run.
  bool applyDownload(bool isReplaceAll, bool isAcceptWhenDone);
  void addRobotTasks(bool isReplaceExisting);

public slots:
  void handleDownloadChoice();
  void replaceAllRobotTasks();
  void accept() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  KxQRobotTaskData *robotTaskModel();
  KxQTaskListData *mapMasterList();
  QString robotNameText();

  int myRobotId;
  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<KxQRobotTaskData> myRobotTaskListModelPtr;
  QButtonGroup *myButtonGroup = nullptr;
  bool myIsDone = false;
  QPointer<KxQMessageBox> myNotificationBox;
};

/// Offers how changed task parameters and classes are to be resolved.
class FWETaskListParamsChangedDialog : public QDialog
{
  Q_OBJECT

public:
  FWETaskListParamsChangedDialog(const QString &title, int robotId, bool isParamsChanged,
                                 bool isClassesChanged, const QString &message,
                                 QWidget *parent = nullptr, const char *name = nullptr,
                                 bool isModal = true, Qt::WindowFlags flags = Qt::WindowFlags());
  int selectedResolution() const;
  QButtonGroup *buttonGroup() const { return myButtonGroup; }

private:
  int myRobotId;
  QButtonGroup *myButtonGroup = nullptr;
};

#endif // FWETASKLISTDOWNLOADDIALOG_H
