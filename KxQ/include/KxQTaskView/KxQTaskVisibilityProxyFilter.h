#ifndef KXQTASKVISIBILITYPROXYFILTER_H
#define KXQTASKVISIBILITYPROXYFILTER_H

#include <QMap>
#include <QSortFilterProxyModel>

class KxQTaskData;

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

  KxQTaskVisibilityProxyFilter(QObject* parent, int defaultFlags);
  ~KxQTaskVisibilityProxyFilter() override;

  void setSourceModel(QAbstractItemModel* model) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
  void doInvalidateFilter(const QModelIndex& index, int start, int end);
  void handleDataChanged(const QModelIndex& left, const QModelIndex& right);

protected slots:
  void resetInternalData();

private slots:
  void runScheduledRefilter();

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  void refilter();
  void scheduleRefilter();
  int flagsOf(KxQTaskData* task) const;

  int myDefaultFlags;
  int myMacroFlags;
  QMap<KxQTaskData*, int> myFlagsPerTask;
  bool myIsFilterSuspended;
  bool myIsRefilterPending;
};

#endif // KXQTASKVISIBILITYPROXYFILTER_H
