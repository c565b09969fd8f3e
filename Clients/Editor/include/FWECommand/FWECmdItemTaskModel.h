#ifndef FWECMDITEMTASKMODEL_H
#define FWECMDITEMTASKMODEL_H

#include "FWECommand/FWECmdTaskModelBase.h"

#include <QObject>
#include <QVariant>

class FWETaskUndoProxyModel;

/// The change of one task item made in a task view: a rename or another
/// edited value, or switching one of a goal's task lists on or off.
class FWECmdItemTaskModel : public QObject, public FWECmdTaskModelBase
{
  Q_OBJECT

public:
  FWECmdItemTaskModel(FWETaskUndoProxyModel *model, const QModelIndex &index,
                      const QVariant &newValue, int role);
  ~FWECmdItemTaskModel() override;

  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;

signals:
  void undoRedoSignal();

private:
  QString myLabel;
  QVariant myOldValue;
  QVariant myNewValue;
  int myRole;
  int myListIndex;
};

#endif // FWECMDITEMTASKMODEL_H
