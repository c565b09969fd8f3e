#ifndef KXQTASKVISIBILITYPROXYFILTER_H
#define KXQTASKVISIBILITYPROXYFILTER_H

#include <QMap>
#include <QSortFilterProxyModel>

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
  /// Rows of this model are about to come or go: until they have, each
  /// parent found is kept.
  void keepParents();
  void forgetParents();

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
};

#endif // KXQTASKVISIBILITYPROXYFILTER_H
