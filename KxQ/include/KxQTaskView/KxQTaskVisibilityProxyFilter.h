#ifndef KXQTASKVISIBILITYPROXYFILTER_H
#define KXQTASKVISIBILITYPROXYFILTER_H

#include <QCollator>
#include <QHash>
#include <QMap>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSortFilterProxyModel>

#include <deque>
#include <optional>
#include <vector>

class KxQTaskData;
class KxQTaskModelInterface;

/// Decides which of a goto task's five child rows show (the every-goal
/// references, the goal's own lists, the drive) by flags per goto task or
/// by default, and sorts the goal list: the every-goal rows first, goals of
/// types never shown on the map last.
class KxQTaskVisibilityProxyFilter : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  enum Roles
  {
    TASK_VISIBILITY_FLAGS_ROLE = 356,
    SUSPEND_FILTER_ROLE = 357
  };

  enum Flags
  {
    SHOW_DRIVE_WHEN_TASKS = 0x01,
    SHOW_EVERY_LISTS = 0x02,
    SHOW_EVERY_LISTS_WITH_TASKS = 0x04,
    SHOW_OWN_LISTS = 0x08,
    SHOW_OWN_LISTS_WITH_TASKS = 0x10,
    SHOW_OWN_LISTS_WHEN_ONE_HAS_TASKS = 0x20,
    MACRO_FLAGS = 0x15
  };

  KxQTaskVisibilityProxyFilter(QObject *parent, int defaultFlags);
  ~KxQTaskVisibilityProxyFilter() override;

  void setSourceModel(QAbstractItemModel *model) override;
  using QSortFilterProxyModel::parent;
  QModelIndex parent(const QModelIndex &child) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  /// Shows the rows of a source parent a step at a time, at later loop
  /// turns, from its first row on: a long list (50,000 goals) is then
  /// sorted and laid out a part at a time rather than in one turn. Rows
  /// that follow each other in sorted order join as one run at the end.
  void revealRowsInSteps(const QModelIndex &sourceParent, int firstRows);
  /// Of the source's top rows only this one is passed on: a view rooted
  /// at one list then never has the other lists' rows filtered and sorted
  /// (a goal added would otherwise do so for 50,000 goals unseen).
  void setShownList(const QModelIndex &sourceList);

signals:
  /// A re-filter that may hide rows under many parents is about to run:
  /// a view may set its saved rows aside until it has run, as the rows of
  /// each parent that go check every saved row of the models above.
  void broadRefilterAboutToStart();
  void broadRefilterFinished();

public slots:
  void doInvalidateFilter(const QModelIndex &index, int start, int end);
  void handleDataChanged(const QModelIndex &left, const QModelIndex &right);

protected slots:
  void resetInternalData();

private slots:
  void runScheduledRefilter();
  void revealStep();
  /// Rows of this model are about to come or go: until they have, each
  /// parent found is kept.
  void keepParents();
  void forgetParents();
  void handleSourceRowsChanged(const QModelIndex &parent, int first, int last);
  /// The goals answered empty that changed since: those that show rows now.
  void noteGoalRowsShown();

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  /// The kept parents go on every change of the model's structure (and,
  /// when asked, also as its rows are about to come or go).
  void forgetParentsOnChangesOf(QAbstractItemModel *model, bool isRowsAboutToChange);
  /// What the rows under one parent are filtered by, found once per parent
  /// while a re-filter runs.
  struct ParentFacts
  {
    const QAbstractItemModel *model = nullptr;
    void *pointer = nullptr;
    int row = -1;
    int column = -1;
    KxQTaskData *task = nullptr;
    bool isGoal = false;
    int flags = 0;
    /// The goto task's five rows, as asked for, and whether each has
    /// tasks (-1: not asked).
    KxQTaskData *children[5] = {};
    bool isChildKnown[5] = {};
    int hasTasks[5] = {-1, -1, -1, -1, -1};
    bool hasStamp = false;
    quint64 stamp = 0;
  };

  void refilter();
  void scheduleRefilter();
  /// Whether a row shown under the flags from may be hidden under the
  /// flags to: each rule shows more rows with more flags.
  static bool mayHideRows(int from, int to);
  int flagsOf(KxQTaskData *task) const;
  const ParentFacts &parentFacts(const QModelIndex &sourceParent) const;
  static KxQTaskData *childAt(ParentFacts &facts, int position);
  static bool childHasTasks(ParentFacts &facts, int position);
  static bool isChildShown(ParentFacts &facts, int position);
  /// Whether the goal's own list of that row (1 or 3) has tasks.
  static bool ownListHasTasks(ParentFacts &facts, int position);
  static bool acceptsGoalRow(ParentFacts &facts, int sourceRow);
  /// Whether under these flags a goal's rows hang on its own lists alone.
  static bool isAnsweredByFlags(int flags);
  bool goalShowsRows(KxQTaskData *task, int flags, const QModelIndex &sourceIndex) const;
  /// Notes the goal at or above a changed source row, if answered empty.
  void noteGoalChange(const QModelIndex &sourceIndex, bool isWalkUp);
  void noteEmptyGoalParent(const QModelIndex &proxyParent) const;
  void noteEveryEmptyGoalChanged();
  void forgetGoals();

  /// What sorting compares of a source row.
  struct SortEntry
  {
    /// The row this entry was found for.
    bool isFound = false;
    const void *pointer = nullptr;
    int column = -1;
    bool isSecondLevel = false;
    bool isSpecial = false;
    bool isRanked = false;
    quint32 ranking = 0;
    quint32 rank = 0;
    /// The text, read when first needed.
    mutable bool isTextRead = false;
    mutable bool isValid = false;
    mutable bool isText = false;
    mutable QString text;
    /// The collator's key of the text, made when first compared so.
    mutable std::optional<QCollatorSortKey> key;
  };
  const SortEntry &sortEntry(const QModelIndex &index) const;
  void forgetSortEntries() const;
  bool isTextLess(const SortEntry &left, const SortEntry &right) const;
  static const QCollatorSortKey &sortKey(const SortEntry &entry);
  void readSortText(const SortEntry &entry, const QModelIndex &index) const;
  bool lessThan(const QModelIndex &left, const QModelIndex &right, const SortEntry &leftEntry,
                const SortEntry &rightEntry) const;
  static QCollator &sortCollator();

  /// The task of a source row, asked of the source's task interface where
  /// it has one.
  KxQTaskData *sourceTaskOf(const QModelIndex &sourceIndex) const;

  KxQTaskModelInterface *mySourceTasks = nullptr;
  int myDefaultFlags;
  /// The default flags of the last re-filter.
  int myRefilteredDefaultFlags;
  int myMacroFlags;
  QMap<KxQTaskData *, int> myFlagsPerTask;
  bool myIsFilterSuspended;
  bool myIsRefilterPending;
  /// Set while this filter re-filters its rows: no row changes under it
  /// then, so a parent's facts hold for all its rows.
  bool myIsRefiltering = false;
  /// The subjects' change stamp as the last re-filter began.
  quint64 myRefilterStamp = 0;
  bool myHasRefilterStamp = false;
  mutable ParentFacts myParentFacts;
  /// The parent of the rows under each of this model's rows, by the rows'
  /// internal pointer, found while rows are about to come or go: a view's
  /// saved rows are checked up to the top at every one of them.
  struct KeptParent
  {
    const void *pointer = nullptr;
    QModelIndex parent;
  };
  enum
  {
    KEPT_PARENTS = 64
  };
  mutable KeptParent myParents[KEPT_PARENTS];
  /// The texts a sorting view over this model compares while a re-filter
  /// adds rows, kept until this model's rows change again.
  struct KeptText
  {
    const void *pointer = nullptr;
    int row = -1;
    int column = -1;
    QVariant text;
  };
  enum
  {
    KEPT_TEXTS = 16
  };
  mutable KeptText myTexts[KEPT_TEXTS];
  mutable bool myHasKeptTexts = false;
  bool myIsKeepingParents = false;
  /// Goals whose rows this model keeps (and announces), by task, never
  /// dereferenced; the others are answered without them.
  mutable QSet<const void *> myMappedGoals;
  /// The source rows under which goals were answered empty.
  mutable QList<QPersistentModelIndex> myEmptyGoalParents;
  mutable const void *myLastEmptyGoalParent = nullptr;
  mutable int myLastEmptyGoalParentRow = -1;
  mutable const void *myLastEmptyGoalSibling = nullptr;
  /// The flags of the rows of one parent without flags of their own, by
  /// the rows' shared internal pointer.
  mutable const void *myFlagsSibling = nullptr;
  mutable int myFlagsSiblingValue = 0;
  mutable bool myHasFlagsSibling = false;
  QList<QPersistentModelIndex> myChangedGoals;
  /// The sort entries of the rows, while the subjects' stamp stays.
  /// By row; a deque, so that an entry found stays where it is while the
  /// table grows.
  mutable std::deque<SortEntry> mySortEntries;
  mutable quint64 mySortStamp = 0;
  mutable const QAbstractItemModel *mySortModel = nullptr;
  /// The parent whose rows are shown a step at a time, and how many are.
  QPersistentModelIndex myRevealParent;
  int myRevealedRows = -1;
  int myRevealStep = 0;
  /// The one top row passed on, when set.
  QPersistentModelIndex myShownList;
  /// The source row of a goal whose rows are being announced.
  QModelIndex myAnnouncedGoal;
};

#endif // KXQTASKVISIBILITYPROXYFILTER_H
