#ifndef KXQQUEUEDATA_H
#define KXQQUEUEDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQRobot/KxQQueueJobModifyRecord.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class KxQGoalListContainer;
class KxQQueueDataItemBase;
class KxQQueueDataJob;
class KxQQueueDataJobSegment;
class KxQQueueProducer;
class KxQRobotCommander;
class QElapsedTimer;
class QTimer;

/// The job queue of a robot or a fleet server: jobs made of segments, as a
/// tree (jobs with their segments as children) or as a flat table of
/// segments. The producer posts segment updates, removals, modify answers
/// and default priorities from its thread; they are applied here on the
/// GUI thread, where a segment that arrives before the segment it follows
/// waits until that one has arrived. Local edits send the queue commands.
class KxQQueueData : public KxQDataSubject
{
  Q_OBJECT
  Q_PROPERTY(QString inProgressSegmentId READ inProgressSegmentId WRITE setInProgressSegmentId
                 NOTIFY inProgressSegmentIdChanged)

public:
  enum Roles
  {
    SegmentIdRole = Qt::UserRole + 1,
    JobIdRole,
    PriorityRole,
    JobSegmentStateRole,
    JobSegmentSubStateStringRole,
    GoalNameRole,
    RobotNameRole,
    TimeQueuedRole,
    TimeCompletedRole,
    FailCountRole,
    JobSegmentSubStateRole,
    LinkedSegmentIdRole,
    JobSegmentTypeRole,
    JobSegmentStateStringRole,
    FailureReasonRole,
    ErrorStringRole,
    JobTypeRole,
    SwappedJobIdRole,
    JobStateRole,
    LastRoleValue
  };
  Q_ENUM(Roles)

  enum COLUMNS
  {
    INVALID_COLUMN = -1,
    ID_COLUMN = 0,
    FIRST_COLUMN = 0,
    JOB_ID_COLUMN = 1,
    ICON_COLUMN = 2,
    JOB_SEGMENT_TYPE_COLUMN = 3,
    GOAL_NAME_COLUMN = 4,
    PRIORITY_COLUMN = 5,
    ROBOT_NAME_COLUMN = 6,
    JOB_SEGMENT_STATE_COLUMN = 7,
    JOB_SEGMENT_SUB_STATE_COLUMN = 8,
    TIME_QUEUED_COLUMN = 9,
    TIME_COMPLETED_COLUMN = 10,
    FAIL_COUNT_COLUMN = 11,
    LINKED_SEGMENT_ID_COLUMN = 12,
    LAST_COLUMN = 12,
    COLUMNS_COUNT = 13
  };
  Q_ENUM(COLUMNS)

  enum
  {
    /// Code of the in-progress change notice.
    SIGNAL_IN_PROGRESS_SEGMENT_ID_CHANGED = 86303,
    /// Event type that empties the model.
    CLEAR_EVENT_TYPE = 24874,
    /// Cell changes of the tree are signalled together this often, in ms.
    UPDATE_INTERVAL = 500,
    /// Segments that wait for the segment they follow, at most.
    MAX_UNALLOCATED_SEGMENTS = 10000,
    /// Event type that goes on with changes left from an earlier turn.
    CONTINUE_EVENT_TYPE = 24876,
    /// Time the GUI thread gives to queued changes and to cell-change
    /// signals in one turn of the event loop, in ms.
    SLICE_MSEC = 8,
    /// Rows in one cell-change signal, at most.
    MAX_SIGNALLED_ROWS = 256,
    /// Noted ranges merged in one go, at most.
    MERGED_RANGES_PER_SLICE = 4096
  };

  KxQQueueData(int robotId, QObject *producer, bool isCentral = false);
  ~KxQQueueData() override;

  // Texts of the numeric states
  static QString jobStatusText(int state);
  static QString segmentSubstateText(int subState);
  static QString segmentTypeText(int type);
  static QString clientJobSegmentStateName(int state);
  static QString jobSegmentSubStateName(int subState);
  static QString queueErrorName(int code);
  /// The jobs pane's settings index of a column and back (-1 when unknown).
  static int columnToSettingsIndex(int column);
  static int settingsIndexToColumn(int index);

  int robotId() const override;
  QMutex *mutex() override;
  /// Forgets the producer and empties the queue.
  void clearProducer() override;
  void destroyLater() override;

  // The item model (GUI thread, no lock)
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &index) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  using KxQDataSubject::flags;

  virtual QList<KxQQueueDataJob *> jobList() const;
  virtual bool isTreeMode() const;
  /// Chooses the row shape; set while the model is empty.
  virtual void setTreeMode(bool isTreeMode);
  virtual int defaultPickupPriority();
  virtual int defaultDropoffPriority();
  virtual bool hasJob(const QString &jobId);
  virtual bool hasJobSegment(const QString &segmentId);
  virtual KxQQueueProducer *queueProducer();

  // Posted from any thread, applied on the GUI thread
  virtual void postJobUpdate(const KxQQueueJobSegmentRecord &record);
  /// The records of one answer, in order, as one event; when asked, the
  /// model is marked initialized after them.
  virtual void postJobUpdates(QVector<KxQQueueJobSegmentRecord> records, bool isInitializedAfter);
  /// Texts in UTF-8, times in seconds since 1970.
  void postJobUpdate(const char *segmentId, const char *jobId, int priority, int segmentState,
                     const char *subStateText, const char *goalName, const char *robotName,
                     unsigned int timeQueued, unsigned int timeCompleted, int failCount,
                     int subState, const char *linkedSegmentId, int jobType,
                     const char *swappedJobId, int jobState, int segmentType);
  virtual void postJobCleanse(const KxQQueueJobSegmentRecord &record);
  void postJobCleanse(const char *segmentId, const char *jobId, int priority, int segmentState,
                      const char *subStateText, const char *goalName, const char *robotName,
                      unsigned int timeQueued, unsigned int timeCompleted, int failCount,
                      int subState);
  virtual void postJobModify(const KxQQueueJobModifyRecord &record);
  void postJobModify(const char *segmentId, int modifyType, const char *goalName, int priority,
                     int failureReason, const char *errorText);
  virtual void postDefaultPriorities(int pickupPriority, int dropoffPriority);
  virtual void postClear();

  virtual bool applyJobUpdateFlat(const KxQQueueJobSegmentRecord &record);
  virtual bool applyJobUpdateTree(const KxQQueueJobSegmentRecord &record);
  virtual bool createSegmentAndUpdate(const KxQQueueJobSegmentRecord &record);
  virtual bool updateJobSegment(const KxQQueueJobSegmentRecord &record);
  virtual bool removeJobSegment(const QString &segmentId);
  virtual bool moveJobSegment(const QString &segmentId, int row);
  virtual bool modify(const KxQQueueJobModifyRecord &record);
  virtual bool cleanseJobSegment(const KxQQueueJobSegmentRecord &record);
  virtual bool setDefaultPriorities(int pickupPriority, int dropoffPriority);
  virtual void clear();
  /// Adds the job of a queue command text; goals the list does not know
  /// become empty.
  virtual void addJobFromCommand(const QString &command, KxQGoalListContainer *goals,
                                 int segmentState);
  virtual QStringList jobSegmentIdsForGoal(const QString &goalName, int segmentType = -1);

  // Local edits and the commands they send (GUI thread)
  /// Sends the job to the queue manager; false when its type lacks the
  /// segments it needs, there is no commander or the command is refused.
  virtual bool submitJob(KxQQueueDataJob *job);
  virtual void modifyPriority(KxQQueueDataJobSegment *jobSegment, int priority);
  virtual void modifyGoal(KxQQueueDataJobSegment *jobSegment, const QString &goalName);
  virtual void clearJobSegmentFailure(KxQQueueDataJobSegment *jobSegment);
  virtual void cancelJobSegment(KxQQueueDataJobSegment *jobSegment, const QString &reason);
  virtual void cancelJob(KxQQueueDataJob *job, const QString &reason);

  // Lookups
  virtual QString roleName(int role) const;
  virtual KxQQueueDataJob *findJob(const QString &jobId);
  virtual KxQQueueDataJob *findJobByLastSegment(const QString &jobId, const QString &segmentId);
  virtual KxQQueueDataJobSegment *lastJobSegment(KxQQueueDataJob *job) const;
  virtual KxQQueueDataJobSegment *jobSegmentForIndex(const QModelIndex &index);
  Q_INVOKABLE virtual KxQQueueDataJobSegment *findJobSegment(const QString &segmentId);
  virtual KxQQueueDataItemBase *itemForIndex(const QModelIndex &index);
  virtual bool isJobSegmentBefore(KxQQueueDataJobSegment *left, KxQQueueDataJobSegment *right,
                                  bool isDescending);
  virtual int jobCount(int state);
  virtual bool jobCounts(int &completed, int &pending, int &inProgress, int &cancelled,
                         int &interrupted, int &failed, int &other);
  virtual void dump();
  virtual bool startsNewJob(const QString &jobId, const QString &linkedSegmentId);
  virtual QVariant displayData(KxQQueueDataItemBase *item, const QModelIndex &index) const;
  virtual QVariant fontData(KxQQueueDataItemBase *item, const QModelIndex &index) const;
  virtual QVariant foregroundData(KxQQueueDataItemBase *item, const QModelIndex &index) const;
  virtual QVariant alignmentData(KxQQueueDataItemBase *item, const QModelIndex &index) const;
  virtual QVariant iconFileName(KxQQueueDataItemBase *item, const QModelIndex &index) const;
  /// Notes cells whose values changed: at once in flat mode, in the tree
  /// together with the job row's cells after UPDATE_INTERVAL.
  virtual void noteChangedRange(const QModelIndex &topLeft, const QModelIndex &bottomRight);

  Q_INVOKABLE QModelIndex jobSegmentIndex(const QString &segmentId);
  Q_INVOKABLE QString inProgressSegmentId();
  Q_INVOKABLE QString inProgressSegmentId(const QString &robotName);
  Q_INVOKABLE QString findInProgress();
  Q_INVOKABLE QString findInProgress(const QString &robotName);
  Q_INVOKABLE QString findPending();
  /// The top-level index of the first job of that id that is neither
  /// completed nor cancelled.
  QModelIndex openJobIndex(const QString &jobId);
  QModelIndex jobSegmentIndexInJob(const QModelIndex &jobIndex, const QString &segmentId);
  /// "[Null Robot]", or the robot's name and id, at the start of log lines.
  QString robotLabel();
  /// Segments waiting for the segment they follow.
  int unallocatedSegmentCount();

signals:
  void inProgressSegmentIdChanged();

public slots:
  void setInProgressSegmentId(const QString &segmentId);
  void setInProgressSegmentId(const QString &robotName, const QString &segmentId);
  void onUpdateTimer();

protected:
  void customEvent(QEvent *event) override;

  Q_INVOKABLE QString findState(int state, const QString &robotName);
  Q_INVOKABLE QString findState(int state);

  bool updateJobSegmentAt(const QModelIndex &index, const KxQQueueJobSegmentRecord &record);
  KxQQueueDataJob *createJob(const QString &jobId);
  KxQQueueDataJobSegment *createJobSegment(const KxQQueueJobSegmentRecord &record,
                                           KxQQueueDataJob *job);
  KxQQueueDataJobSegment *createUnallocatedJobSegment(const KxQQueueJobSegmentRecord &record);
  bool applyJobSegmentFields(KxQQueueDataJobSegment *jobSegment,
                             const KxQQueueJobSegmentRecord &record);
  bool applyModification(KxQQueueDataJobSegment *jobSegment, const KxQQueueJobModifyRecord &record);
  /// The end of an update: the found segment updated, or a new one made;
  /// finished ones leave a central queue.
  bool finishJobUpdate(const KxQQueueJobSegmentRecord &record, bool isFound,
                       const std::function<bool()> &update);
  /// A goal or priority edit: asked of the robot (and pending until it
  /// answers), or made at once in a model without a robot.
  bool editJobSegment(KxQQueueDataJobSegment *jobSegment, int column,
                      const std::function<bool(KxQRobotCommander *)> &ask,
                      const std::function<void()> &change);

private slots:
  void handleJobIdChanged();

private:
  /// A noted range of cells: the items of its corners and their columns.
  struct ChangedRange
  {
    QPointer<KxQQueueDataItemBase> topLeft;
    int topLeftColumn;
    QPointer<KxQQueueDataItemBase> bottomRight;
    int bottomRightColumn;
  };

  /// A change that came while earlier ones still waited: it waits behind
  /// them, so that all apply in the order they came.
  struct PendingChange
  {
    int type;
    KxQQueueJobSegmentRecord record;
    KxQQueueJobModifyRecord modify;
    int first = 0;
    int second = 0;
  };

  /// Applies one queued change; a failure is logged as the event's would be.
  void applyChange(const PendingChange &change);
  /// Applies waiting changes until the slice of time is used; the rest
  /// waits for a later turn.
  void applyPending(const QElapsedTimer &clock);
  void postContinue();
  /// Frees, on the posting thread, the emptied lists of applied answers.
  void freeSpentRecords();
  /// Emits the cell-change signals that wait, for a slice of time.
  void emitFlushRanges(const QElapsedTimer &clock);
  /// Turns noted ranges, up to a count, into signals to emit: one range
  /// of rows for each run of neighbouring rows with the same columns under
  /// one parent.
  void mergeChangedRanges(int count);

  static KxQQueueJobSegmentRecord recordOf(const KxQQueueDataJobSegment *jobSegment);
  static int positionInJob(const KxQQueueDataJob *job, const KxQQueueDataJobSegment *jobSegment);
  /// Whether an index of the tree names a job row (compared, not read).
  bool isJobIndex(const QModelIndex &index) const;
  /// The job's row, -1 when it is not in the model.
  int jobRow(const KxQQueueDataJob *job) const;
  /// The segment's row in the flat table, -1 when it is not in the model.
  int flatRow(const KxQQueueDataJobSegment *jobSegment) const;
  /// The segment at a row of the flat table.
  KxQQueueDataJobSegment *flatSegmentAt(int row) const;
  /// The cell of an item in the model now; invalid when it left the model.
  QModelIndex indexOfItem(KxQQueueDataItemBase *item, int column) const;
  void recordRange(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  /// Notes a whole row (from a column to the last one).
  void noteRow(const QModelIndex &index, int firstColumn);
  /// Takes in the waiting segments that follow the job's last segment.
  bool takeInWaitingSegments(KxQQueueDataJob *job);
  /// Inserts a segment made from the record as the job's last row; false if
  /// none was made. The new row's index (invalid if not found) is returned
  /// through segmentIndex.
  bool appendJobSegment(KxQQueueDataJob *job, const KxQQueueJobSegmentRecord &record,
                        QModelIndex *segmentIndex);
  /// Removes a segment's row, and its job's row when it was the last.
  bool removeSegmentRows(KxQQueueDataJobSegment *jobSegment);
  void addSegmentToIndex(KxQQueueDataJobSegment *jobSegment);
  void removeSegmentFromIndex(KxQQueueDataJobSegment *jobSegment);
  void rebuildJobIndex();
  KxQQueueDataJobSegment *findJobSegmentLocked(const QString &segmentId,
                                               Qt::CaseSensitivity sensitivity) const;
  void logError(const char *text);

  int myRobotId;
  QMutex myMutex;
  QList<KxQQueueDataJob *> myJobs;
  QList<KxQQueueDataJobSegment *> myUnallocatedSegments;
  QMap<QString, QString> myInProgressSegmentIds;
  bool myIsCentral;
  bool myIsTreeMode;
  int myDefaultPickupPriority;
  int myDefaultDropoffPriority;
  QList<ChangedRange> myChangedRanges;
  QTimer *myUpdateTimer;
  bool myIsInProgressSignalPending;

  // Indexes over the lists, so that a large queue is not walked on every
  // update: jobs by id, segments by case-folded id, and the rows of jobs
  // (rebuilt after a job leaves).
  QHash<QString, QVector<KxQQueueDataJob *>> myJobsById;
  QHash<QString, QVector<KxQQueueDataJobSegment *>> mySegmentsById;
  mutable QHash<const KxQQueueDataJob *, int> myJobRows;
  mutable bool myIsJobRowsDirty;
  /// The noted ranges, by the addresses and columns of their corners.
  QSet<QByteArray> myChangedRangeKeys;
  /// Changes waiting to be applied, in order.
  std::deque<PendingChange> myPendingChanges;
  /// Noted ranges taken when the timer fired, still to be merged.
  QList<ChangedRange> myUnmergedRanges;
  /// Cell ranges to signal, merged from the noted ones.
  QList<ChangedRange> myFlushRanges;
  bool myIsContinuePosted;
  bool myIsApplyingPending;
  /// Lists of applied answers, emptied, for the posting thread to free.
  std::mutex mySpentMutex;
  std::vector<QVector<KxQQueueJobSegmentRecord>> mySpentRecords;
};

#endif // KXQQUEUEDATA_H
