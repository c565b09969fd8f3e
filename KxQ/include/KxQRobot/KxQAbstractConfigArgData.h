#ifndef KXQABSTRACTCONFIGARGDATA_H
#define KXQABSTRACTCONFIGARGDATA_H

#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQDataSubject.h"

#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QString>
#include <QVariant>

#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class KxConfigArg;
class KxQArgModel;
class KxQArgModelAbstractVisitor;

/// An observable tree of configuration parameters (categories, sections,
/// parameters) shown as an item model of its own over an inner parameter
/// model. Producers and file readers on other threads only post requests;
/// the owning thread carries them out in posting order.
class KxQAbstractConfigArgData : public KxQDataSubject, public KxQArgModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQArgModelInterface)

public:
  /// Codes of the requests this data carries out.
  enum RequestCode
  {
    ADD_SECTION_CODE = 84320,
    ADD_CODE = 84321,
    UPDATE_CODE = 84322,
    UPDATE_DEFAULT_CODE = 84323,
    CLEAR_CODE = 84324,
    SET_INITIALIZED_CODE = 84326,
    ARG_VALUE_CODE = 84327
  };

  KxQAbstractConfigArgData(int robotId, QObject *producer, const QString &objectName);
  ~KxQAbstractConfigArgData() override;

  // Item model, forwarded to the inner model
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  using KxQDataSubject::flags;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                     int role = Qt::EditRole) override;
  bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  QStringList mimeTypes() const override;
  QMimeData *mimeData(const QModelIndexList &indexes) const override;
  QSize span(const QModelIndex &index) const override;

  // Data subject
  void clearProducer() override;
  void destroyLater() override;
  int robotId() const override;

  // Requests that may be posted from any thread
  virtual void postAddSection(const QString &sectionName, const QString &comment,
                              const QString &categoryName, const QString &displayName);
  virtual void postAdd(const KxConfigArg &arg, const QString &sectionName);
  virtual void postUpdate(const KxConfigArg &arg, const QString &path);
  virtual void postUpdateDefault(const KxConfigArg &arg, const QString &path,
                                 const QVariant &value);
  virtual void postClear();
  void postSetInitialized(bool isInitialized) override;
  virtual void postArgValue(const KxConfigArg &arg, int column, const QVariant &value);

  // Lookups (owning thread)
  /// The first section whose text in the column (1 name, 0 display name)
  /// equals name, at that column.
  virtual QModelIndex findSectionIndex(const QString &name, int column);
  /// The value index of a parameter under a '|' path; with an empty path
  /// the parameter is looked up anywhere.
  virtual QModelIndex findArgIndex(const QString &name, const QString &path);
  /// A child of parent by name at column 0; at the top level the category
  /// of that name at column 1.
  virtual QModelIndex findChildIndex(const QString &name, const QModelIndex &parent);
  virtual QModelIndex mapFromArgModel(const QModelIndex &argIndex) const;
  virtual QItemSelection mapSelectionFromArgModel(const QItemSelection &selection) const;
  virtual QItemSelection mapSelectionToArgModel(const QItemSelection &selection) const;
  virtual QModelIndex mapToArgModel(const QModelIndex &index) const;
  /// Sets the column of the section named like arg (column 8: its comment).
  virtual bool setArgValue(const KxConfigArg &arg, int column, const QVariant &value);
  virtual bool hasListeners(const QString &itemName, const QString &path);
  /// Lets a subclass take an added parameter itself (true: handled).
  virtual bool updateExisting(const KxConfigArg &arg);
  /// A copy of the inner model, owned by the caller.
  virtual KxQArgModel *cloneArgModel();
  /// Copies of the inner model's rows without their user data.
  std::list<KxConfigArg> copyArgValues() const;
  virtual void log(const QString &name);
  /// The first parameter, depth first, named exactly name (and of the type
  /// unless it is -1).
  virtual KxConfigArg *findParam(const QString &name, int type = -1);
  virtual KxConfigArg *argForIndex(const QModelIndex &index);
  virtual void addSection(const QString &sectionName, const QString &comment,
                          const QString &categoryName, const QString &displayName);
  virtual void add(const KxConfigArg &arg, const QString &sectionName);
  virtual bool update(const KxConfigArg &arg, const QString &path);
  virtual bool updateDefault(const KxConfigArg &arg, const QString &path, const QVariant &value);
  virtual void clearArgs();
  virtual void connectArgModel();

  /// The inner parameter model.
  KxQArgModel *argModel() const;

  // KxQArgModelInterface
  QAbstractItemModel *model() override;
  const QAbstractItemModel *model() const override;
  QModelIndex findIndexByPath(const QString &name, const QString &path) const override;
  QModelIndex findIndex(const QString &name,
                        const QModelIndex &parent = QModelIndex()) const override;
  void updateRefObjects(bool *isOk = nullptr) override;
  /// Walks the rows below parent depth first; neither isVisitable nor
  /// afterVisit is asked.
  bool visit(KxQArgModelAbstractVisitor *visitor,
             const QModelIndex &parent = QModelIndex()) override;
  void addListener(QObject *listener, const QModelIndex &index) override;
  void removeListener(QObject *listener, const QModelIndex &index) override;
  QModelIndexList findMatches(const QModelIndex &start, const QString &text, int flags) override;

signals:
  void listenersChanged(QModelIndex index);
  void searchResultsSelectedChanged(QModelIndex index, QString searchString);

protected slots:
  void onColumnsAboutToBeInserted(const QModelIndex &parent, int start, int end);
  void onColumnsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                               const QModelIndex &destinationParent, int destinationColumn);
  void onColumnsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
  void onColumnsInserted(const QModelIndex &parent, int start, int end);
  void onColumnsMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                      const QModelIndex &destinationParent, int destinationColumn);
  void onColumnsRemoved(const QModelIndex &parent, int start, int end);
  void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void onRowsAboutToBeInserted(const QModelIndex &parent, int start, int end);
  void onRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                            const QModelIndex &destinationParent, int destinationRow);
  void onRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
  void onRowsInserted(const QModelIndex &parent, int start, int end);
  void onRowsMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                   const QModelIndex &destinationParent, int destinationRow);
  void onRowsRemoved(const QModelIndex &parent, int start, int end);
  void onListenersChanged(const QModelIndex &index);
  void onSearchResultsSelectedChanged(const QModelIndex &index, const QString &searchString);
  void onModelAboutToBeReset();
  void onModelReset();

protected:
  bool event(QEvent *event) override;
  void customEvent(QEvent *event) override;
  /// Queues a request for this object in the calling thread's order. The
  /// owning thread takes the queue a loop turn at a time, a slice of about
  /// a frame each turn, and applies the parameters added to one section
  /// one after the other as one insertion. Any other event for this object
  /// first applies every request queued before it.
  void postRequest(QEvent *event);
  /// The first-column index of a row at any column.
  static QModelIndex firstColumn(const QModelIndex &index);

private:
  bool walk(KxQArgModelAbstractVisitor *visitor, const QModelIndex &parent);
  /// Applies queued requests in order: all of them, or a slice of this
  /// loop turn, after which the rest waits for the next turn.
  void applyRequests(bool isAll);
  /// Applies the request at the front of the taken ones, with the adds to
  /// the same section that follow it; the number applied.
  size_t applyFrontRequests();
  void postApply();

  int myRobotId;
  KxQArgModel *myArgModel;
  /// The section found last: parameters of a section arrive one after the
  /// other, so a lookup usually hits it.
  QPersistentModelIndex myLastSection;
  /// Requests queued by any thread and not yet taken.
  std::mutex myRequestMutex;
  std::vector<QEvent *> myRequests;
  /// An event that applies the requests is on its way.
  bool myIsApplyPosted;
  /// Requests taken by the owning thread, applied from the front.
  std::deque<QEvent *> myTakenRequests;
  bool myIsApplying;
  /// Requests applied this turn, freed when the turn ends.
  std::vector<QEvent *> mySpentRequests;
  class SpentFreer;
  /// Frees the plain requests of large turns; made at the first.
  std::unique_ptr<SpentFreer> mySpentFreer;
};

#endif // KXQABSTRACTCONFIGARGDATA_H
