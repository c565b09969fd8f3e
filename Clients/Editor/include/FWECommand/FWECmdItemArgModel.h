#ifndef FWECMDITEMARGMODEL_H
#define FWECMDITEMARGMODEL_H

#include "FWECommand/FWECommand.h"

#include <QPointer>
#include <QVariant>

class KxQArgModelInterface;
class QAbstractItemModel;
class QAbstractProxyModel;

/// The change of one parameter value made in a view, found again by name
/// and parent path so that it survives the model being rebuilt. Successive
/// edits of one numeric or text parameter merge.
class FWECmdItemArgModel : public FWECommand
{
public:
  FWECmdItemArgModel(QAbstractProxyModel *proxyModel, const QModelIndex &index,
                     const QVariant &newValue, int role);
  ~FWECmdItemArgModel() override;

  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;
  virtual bool mergeArgCommand(const FWECmdItemArgModel *otherArgCommand);

  QString name() const { return myName; }
  QVariant oldValue() const { return myOldValue; }
  QVariant newValue() const { return myNewValue; }

private:
  QModelIndex findParam() const;

  QString myParentPath;
  QString myName;
  QVariant myOldValue;
  QVariant myNewValue;
  int myRole;
  bool myOldModified;
  QPointer<QAbstractItemModel> mySourceModel;
  KxQArgModelInterface *myArgInterface;
};

#endif // FWECMDITEMARGMODEL_H
