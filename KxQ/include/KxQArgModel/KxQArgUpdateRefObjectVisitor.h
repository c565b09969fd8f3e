#ifndef KXQARGUPDATEREFOBJECTVISITOR_H
#define KXQARGUPDATEREFOBJECTVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KxQArgModel;
class KxQTaskData;

/// Binds each reference parameter (map item, child object, macro, route)
/// to a task that stands for what its value names, so that renames and
/// removals reach the parameter. Without a source it releases the bindings.
class KxQArgUpdateRefObjectVisitor : public KxQArgModelAbstractVisitor
{
public:
  /// source: the map data the names are looked up in; model: the parameter
  /// model that keeps the reference tasks.
  KxQArgUpdateRefObjectVisitor(QObject *source, QObject *model, QObject *ignored = nullptr);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;
  /// False once a reference could not be resolved.
  virtual bool isUpdateOk();

  /// Releases the parameter's reference task (none) or binds it to task.
  static void attachRefObject(KxConfigArg *arg, KxQArgModel *model, KxQTaskData *task);

private:
  bool refObjectMatches(KxConfigArg *arg, const QString &name);
  KxQTaskData *createMapObjectRef(const QString &name);
  KxQTaskData *createTaskRef(int type, const QString &name, const QModelIndex &valueIndex);

  QPointer<QObject> mySource;
  QPointer<KxQArgModel> myModel;
  bool myIsFailed;
};

#endif // KXQARGUPDATEREFOBJECTVISITOR_H
