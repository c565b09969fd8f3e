#ifndef KXQARGROBOTPLUSCENTRALPROXYMODEL_H
#define KXQARGROBOTPLUSCENTRALPROXYMODEL_H

#include "KxQCore/KxQArgModelInterface.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

class KxQArgModelAbstractVisitor;

/// Several parameter models shown as one: their top-level rows follow one
/// another in the order the models were added; below the top level each
/// row holds its own parameter's tree. Indexes carry the merged model's
/// parameters, so visitors work on this model's indexes. A merged model
/// that is destroyed drops out of the layout at once.
class KxQArgRobotPlusCentralProxyModel : public QAbstractItemModel, public KxQArgModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQArgModelInterface)

public:
  KxQArgRobotPlusCentralProxyModel(KxQArgModelInterface *first, KxQArgModelInterface *second,
                                   QObject *parent = nullptr);
  ~KxQArgRobotPlusCentralProxyModel() override;

  virtual QAbstractItemModel *subModelForRow(int row) const;
  virtual QAbstractItemModel *subModelForIndex(const QModelIndex &index) const;
  virtual KxQArgModelInterface *subArgModelForRow(int row) const;
  virtual KxQArgModelInterface *subArgModelForIndex(const QModelIndex &index) const;
  virtual int sourceRow(int row) const;
  virtual QModelIndex mapToSource(const QModelIndex &index) const;
  virtual QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
  virtual int proxyRow(int row, const QAbstractItemModel *subModel) const;
  /// Adding or removing a model resets this model, so views and proxies
  /// take the new layout.
  virtual void addArgModel(KxQArgModelInterface *argModel);
  virtual void removeArgModel(KxQArgModelInterface *argModel);
  virtual bool visit(QAbstractItemModel *model, KxQArgModelAbstractVisitor *visitor,
                     const QModelIndex &parent);
  virtual void emitAllDataChanged();

  // Item model
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // KxQArgModelInterface
  QAbstractItemModel *model() override;
  const QAbstractItemModel *model() const override;
  QModelIndex findIndexByPath(const QString &name, const QString &path) const override;
  QModelIndex findIndex(const QString &name,
                        const QModelIndex &parent = QModelIndex()) const override;
  void updateRefObjects(bool *isOk = nullptr) override;
  bool visit(KxQArgModelAbstractVisitor *visitor,
             const QModelIndex &parent = QModelIndex()) override;
  void addListener(QObject *listener, const QModelIndex &index) override;
  void removeListener(QObject *listener, const QModelIndex &index) override;

protected slots:
  void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void onHeaderDataChanged(Qt::Orientation orientation, int first, int last);
  void onLayoutAboutToBeChanged();
  void onLayoutChanged();
  void onModelAboutToBeReset();
  void onModelReset();
  void onRowsAboutToBeInserted(const QModelIndex &parent, int start, int end);
  void onRowsAboutToBeMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                            const QModelIndex &destinationParent, int destinationRow);
  void onRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
  void onRowsInserted(const QModelIndex &parent, int start, int end);
  void onRowsMoved(const QModelIndex &sourceParent, int sourceStart, int sourceEnd,
                   const QModelIndex &destinationParent, int destinationRow);
  void onRowsRemoved(const QModelIndex &parent, int start, int end);
  /// A merged model is going: the layout without it is announced as a
  /// reset.
  void onSubModelDestroyed();

private:
  struct Entry
  {
    QPointer<QAbstractItemModel> model;
    KxQArgModelInterface *argModel = nullptr;
    /// Set when the model announced its end (it may live on a little).
    bool isGone = false;
    bool isAlive() const { return !model.isNull() && !isGone; }
  };

  const Entry *entryForRow(int row) const;
  /// Passes a listener on to the model that holds the index, or to every
  /// live model for the root.
  void forListener(QObject *listener, const QModelIndex &index,
                   void (KxQArgModelInterface::*operation)(QObject *, const QModelIndex &),
                   const char *caller);
  const Entry *entryOf(const QAbstractItemModel *model) const;
  static QModelIndex topLevelOf(const QModelIndex &index);

  QList<Entry> myEntries;
};

#endif // KXQARGROBOTPLUSCENTRALPROXYMODEL_H
