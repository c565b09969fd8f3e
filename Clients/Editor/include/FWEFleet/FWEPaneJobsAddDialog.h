#ifndef FWEPANEJOBSADDDIALOG_H
#define FWEPANEJOBSADDDIALOG_H

#include "FWECore/FWEDialogUserPrefs.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

class FWEJobGoalColumnDelegate;
class FWEJobIconColumnDelegate;
class FWEJobPriorityColumnDelegate;
class KxQMapData;
class KxQQueueData;
class KxQQueueDataJob;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

/// Swallows the Space key, so that no blank goes into a job id.
class KeyPressEater : public QObject
{
  Q_OBJECT

public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

/// The add-job dialog's geometry, history of submitted jobs, last choice,
/// "Do Not Close on Submit" and column widths ("AddJob").
class FWEPaneJobsAddDialogUserPrefs : public FWEDialogUserPrefs
{
  Q_OBJECT

public:
  FWEPaneJobsAddDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent = nullptr);
  ~FWEPaneJobsAddDialogUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual void saveHistory(QComboBox *box);
  virtual void restoreHistory(QComboBox *box);
  virtual void saveColumnWidths(QTableView *view);
  virtual void restoreColumnWidths(QTableView *view);
  virtual QString lastSelection() const;
  virtual void setLastSelection(const QString &text);
  virtual bool isDoNotCloseOnSubmit() const;
  virtual void setDoNotCloseOnSubmit(bool isOn);
  QStringList history() const { return myHistory; }

private:
  QStringList myHistory;
  QString myLastSelection;
  bool myDoNotCloseOnSubmit;
  QHash<int, int> myColumnWidths;
};

/// Composes one job of pickup and dropoff segments in a private queue
/// model (robot 0: nothing is sent while composing) and announces Submit.
class FWEPaneJobsAddDialog : public QDialog
{
  Q_OBJECT

public:
  enum
  {
    MAX_SEGMENTS = 50,
    MAX_HISTORY = 10
  };

  FWEPaneJobsAddDialog(QObject *owner, QWidget *parent);
  ~FWEPaneJobsAddDialog() override;

  virtual void setMapData(KxQMapData *mapData);
  virtual void setPickupPriority(int priority);
  virtual void setDropoffPriority(int priority);
  /// The job composed, or null.
  virtual KxQQueueDataJob *job();
  KxQQueueData *jobModel() const { return myQueueDataForJob; }
  QTableView *segmentsTable() const { return mySegmentsTableView; }
  QComboBox *historyBox() const { return myHistoryComboBox; }
  QLineEdit *jobIdEdit() const { return myJobIdLineEdit; }
  QLabel *commandLabel() const { return myCommandLabel; }
  QPushButton *submitButton() const { return mySubmitButton; }
  QPushButton *addPickupButton() const { return myAddPickupButton; }
  QPushButton *addDropoffButton() const { return myAddDropoffButton; }
  QPushButton *moveUpButton() const { return myMoveUpButton; }
  QPushButton *moveDownButton() const { return myMoveDownButton; }
  QPushButton *removeButton() const { return myRemoveButton; }
  QCheckBox *doNotCloseCheckBox() const { return myDoNotCloseCheckBox; }
  FWEJobGoalColumnDelegate *goalDelegate() const { return myGoalDelegate; }
  FWEJobPriorityColumnDelegate *priorityDelegate() const { return myPriorityDelegate; }

signals:
  void submit();

public slots:
  virtual void addPickup();
  virtual void addDropoff();
  virtual void moveSegmentUp();
  virtual void moveSegmentDown();
  virtual void removeSelectedSegment();
  virtual void onSubmitted();
  virtual void onRejected();
  void reject() override;

protected slots:
  void onHistoryActivated();
  void onJobIdChanged();
  void onSelectionChanged();
  void onJobModelChanged();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  virtual void init();
  virtual void loadJobFromHistory();
  virtual void addSegment(int segmentType, int priority);
  virtual void updateJobType();
  virtual void updateButtons();
  virtual void updateCurrentJob();
  virtual void updateHistorySelection();
  virtual void updateJobId();
  virtual void saveUserPrefs(bool isSubmitted);
  /// The one selected row, -1 when not exactly one.
  int selectedRow();
  /// Moves the selected segment step rows, when it stays in the table.
  void moveSelectedSegment(int step);
  void selectRow(int row);

private:
  QPointer<FWEPaneJobsAddDialogUserPrefs> myUserPrefsPtr;
  KxQQueueData *myQueueDataForJob;
  QPointer<KxQMapData> myMapDataPtr;
  FWEJobIconColumnDelegate *myIconDelegate;
  FWEJobPriorityColumnDelegate *myPriorityDelegate;
  FWEJobGoalColumnDelegate *myGoalDelegate;
  QComboBox *myHistoryComboBox;
  QLineEdit *myJobIdLineEdit;
  QTableView *mySegmentsTableView;
  QPushButton *myAddDropoffButton;
  QPushButton *myAddPickupButton;
  QPushButton *myMoveUpButton;
  QPushButton *myMoveDownButton;
  QPushButton *myRemoveButton;
  QLabel *myCommandLabel;
  QCheckBox *myDoNotCloseCheckBox;
  QPushButton *mySubmitButton;
  int myPickupPriority;
  int myDropoffPriority;
  QString myNewEntryText;
};

#endif // FWEPANEJOBSADDDIALOG_H
