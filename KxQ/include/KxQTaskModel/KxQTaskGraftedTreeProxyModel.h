#ifndef KXQTASKGRAFTEDTREEPROXYMODEL_H
#define KXQTASKGRAFTEDTREEPROXYMODEL_H

#include "KxQTaskModel/KxQTaskModelInterface.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <deque>

class KxQTaskModel;

/// A map's task model as one tree in which every coordinate task that is
/// not a goal task carries the top-level rows of its map object's own task
/// model as children (a graft). A proxy row stands for one row of whichever
/// model holds it and has that row's number; its internal pointer is a key
/// of the proxy's own for that place in the tree (a grafted model's row
/// shows under each of its graft points, once with a key of its own under
/// each). The bookkeeping is made lazily for the rows the views ask for.
class KxQTaskGraftedTreeProxyModel : public QAbstractItemModel, public KxQTaskModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQTaskModelInterface)

public:
  explicit KxQTaskGraftedTreeProxyModel(QObject *parent = nullptr);
  ~KxQTaskGraftedTreeProxyModel() override;

  virtual void setSourceModel(QAbstractItemModel *model);
  virtual bool removeTask(int row, const QModelIndex &parent);
  virtual QVariant modelRoleData(const QModelIndex &index, int role) const;
  /// Depth first over model below parent; a task already on the walk path
  /// is not walked again.
  virtual bool visitModel(QAbstractItemModel *model, KxQTaskModelAbstractVisitor *visitor,
                          const QModelIndex &parent);
  virtual QAbstractItemModel *rowSourceModel(const QModelIndex &proxyIndex) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool uniformRowFlags(int column, Qt::ItemFlags *flags) const override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

  // KxQTaskModelInterface
  bool visit(KxQTaskModelAbstractVisitor *visitor, const QModelIndex &parent,
             bool onSourceModel) override;
  KxQTaskData *taskForIndex(const QModelIndex &index) const override;
  QModelIndex indexForListType(int type) const override;
  bool appendTask(KxQTaskData *task, const QModelIndex &parent) override;
  bool insertTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  bool replaceTask(KxQTaskData *task, int row, const QModelIndex &parent) override;
  /// Clears the source; announced as a reset. The proxy goes on following it.
  void clearTasks() override;

  QAbstractItemModel *sourceModel() const;
  QModelIndex mapToSource(const QModelIndex &proxyIndex) const;
  QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
  /// The model that holds the children of a proxy row.
  QAbstractItemModel *childSourceModel(const QModelIndex &proxyIndex) const;

protected slots:
  void handleRowsInserted(const QModelIndex &parent, int first, int last);
  void handleRowsRemoved(const QModelIndex &parent, int first, int last);
  void handleDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void handleRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void handleRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void handleLayoutAboutToBeChanged();
  void handleLayoutChanged();
  void handleSourceModelDestroyed(QObject *object);
  void handleModelAboutToBeReset();
  void handleModelReset();

private slots:
  /// Announces the changed cells gathered this turn.
  void flushDataChanged();

private:
  KxQTaskModel *sourceTaskModel() const;
  void connectModel(QAbstractItemModel *model);
  void disconnectModel(QAbstractItemModel *model);
  void disconnectGrafts();
  void clearMaps();
  /// A row's key in every map: its internal pointer, one for each place
  /// in the tree (a proxy parent's key and a source row's internal
  /// pointer), which stays while other rows come and go (a row number
  /// would not). Keys are numbers the proxy gives out, never reused.
  typedef void *Key;
  Key keyOf(const QModelIndex &proxyIndex) const;
  /// The key of the source row with internal pointer source under the
  /// proxy row parent (null: the top level), given out on first ask.
  Key keyFor(Key parent, void *source) const;
  /// The internal pointer of the source row a key stands for.
  void *sourcePointerOf(Key key) const;
  /// The keys given out for a source row's internal pointer.
  QList<Key> keysOfSource(void *source) const;
  /// Whether a key of a source row's internal pointer has a recorded row.
  bool isRecorded(void *source) const;
  /// The column-0 source index of a recorded row where its row is now,
  /// asked of the model that holds it; invalid once the row is gone.
  QModelIndex sourceIndexOf(Key key) const;
  /// The source index of a proxy row at the proxy's row and column: a
  /// valid proxy index given to the proxy stands where it says, and so do
  /// the rows above it. Invalid when the row's task is gone.
  QModelIndex sourceOfRow(Key key, int row, int column) const;
  void recordSourceIndex(Key key, const QModelIndex &sourceIndex) const;
  void recordChild(Key child, Key parent, QAbstractItemModel *model) const;
  KxQTaskModel *graft(const QModelIndex &parent) const;
  /// The task of a proxy row, asked of the model that holds the row.
  KxQTaskData *taskOf(const QModelIndex &proxyIndex) const;
  /// Whether the task of a row stands for a map object with a task model.
  static bool isGraftTask(KxQTaskData *task);
  /// The proxy rows under which a change below sourceParent of model shows.
  QList<QModelIndex> announcedParents(QAbstractItemModel *model,
                                      const QModelIndex &sourceParent) const;
  /// Drops the entries whose source rows are gone, with their descendants.
  void resync();
  /// The same for the entries of keys only.
  void resync(const QSet<Key> &candidates);
  /// Forgets the rows given out under sourceParent of model.
  /// The keys of a source parent's rows after rows were inserted (moved
  /// above 0) or removed (below 0) at first; all of them for 0.
  void forgetChildKeys(QAbstractItemModel *model, const QModelIndex &sourceParent, int first = 0,
                       int moved = 0);
  /// Drops the entries of keys, with their descendants.
  void drop(QSet<Key> dropped);
  bool forwardingTarget(const QModelIndex &parent, KxQTaskModel **model,
                        QModelIndex *sourceParent) const;
  void beginReset();
  void endReset();
  /// Notes a changed range; the turn's changes go out together, before any
  /// change of rows or layout.
  void noteDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

  QPointer<QAbstractItemModel> mySourceModelPtr;
  /// The recorded rows under each row.
  mutable QHash<Key, QSet<Key>> myChildrenMap;
  mutable QHash<Key, QPointer<KxQTaskModel>> myGraftMap;
  /// The keys of the rows given out under each row (null: the top level),
  /// by row; a parent's entry goes when rows under it come or go.
  mutable QHash<Key, QVector<Key>> myChildKeys;
  /// Goes up at every change of myChildKeys; the last parent's keys found.
  mutable quint64 myChildKeysSerial = 0;
  mutable quint64 myLastChildKeysSerial = 0;
  mutable Key myLastChildKeysParent = nullptr;
  mutable const QVector<Key> *myLastChildKeys = nullptr;
  mutable bool myHasLastChildKeys = false;
  /// Where each key stands: its parent's key and its source row's
  /// internal pointer; and the other way round. Kept until a reset. What
  /// is recorded of a row is kept with its place (one lookup per row) until
  /// the row is dropped.
  struct Place
  {
    Key parent = nullptr;
    void *source = nullptr;
    /// The model holding the recorded row. A row's place is asked of that
    /// model when needed: saved (persistent) indexes would cost the models
    /// a check of every recorded row on every change of rows.
    QPointer<KxQTaskModel> sourceModel;
    bool isRecorded = false;
    /// The model of the row as a child, and its recorded parent.
    QPointer<QAbstractItemModel> rowModel;
    bool hasRowModel = false;
    bool hasParent = false;
    Key recordedParent = nullptr;
    /// A row the source row was found at under its parent, and the change
    /// stamp read before it was looked for: while the stamp stays, the row
    /// holds (-1: none).
    int checkedRow = -1;
    quint64 checkedStamp = 0;
  };
  /// The place of a key, or null; it stays where it is until the maps are
  /// cleared.
  const Place *placeOf(Key key) const;
  Place *findPlace(Key key) const;
  /// The same for a recorded row only.
  const Place *recordedPlaceOf(Key key) const;
  /// Whether a recorded place's source row is at row under its parent;
  /// asked of its model only after a change of the subjects.
  bool isAtRow(Place &place, int row) const;
  /// The places of the keys given out since the maps were last cleared,
  /// in order: keys are numbered, the first being myFirstKey.
  mutable std::deque<Place> myPlaces;
  mutable quintptr myFirstKey = 1;
  mutable QHash<QPair<Key, void *>, Key> myKeys;
  mutable QMultiHash<void *, Key> myKeysBySource;
  mutable quintptr myLastKey = 0;
  /// How many announcements each begun insertion or removal made.
  QList<int> myPendingAnnouncements;
  /// For each begun removal, the keys of the rows it removes.
  QList<QSet<Key>> myRemovedKeys;
  /// The rows changed this turn, by key and row, with the last column
  /// changed.
  QHash<QPair<Key, int>, int> myChangedRows;
  bool myIsFlushPosted = false;
  int myResetDepth;
  bool myIsSourceTree;
  bool myIsDisplayViewItemEditable;
};

#endif // KXQTASKGRAFTEDTREEPROXYMODEL_H
