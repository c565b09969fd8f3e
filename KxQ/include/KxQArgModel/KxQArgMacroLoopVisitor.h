#ifndef KXQARGMACROLOOPVISITOR_H
#define KXQARGMACROLOOPVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class KxQMacroTaskData;
class KxQTaskData;
class KxQTaskListData;

/// Refuses a parameter value that names a macro whose steps lead back to
/// the macro being edited. Macros already searched are not searched again,
/// so macros naming each other end the search.
class KxQArgMacroLoopVisitor : public QObject, public KxQArgModelAbstractVisitor
{
  Q_OBJECT
  Q_INTERFACES(KxQArgModelAbstractVisitor)

public:
  /// macroName must outlive the walk.
  KxQArgMacroLoopVisitor(KxQTaskListData *macroList, const QString *macroName);

  bool isModelChanged() override;
  bool visitArgData(const QModelIndex &index) override;

  virtual QString errorText();
  virtual bool hasError();

private:
  bool checkMacro(const QString &name, KxQMacroTaskData *macro);
  bool checkSubTaskParams(const QString &name, KxQTaskData *task);
  KxQMacroTaskData *findMacro(const QString &name);
  QString loopMessage(const QString &value) const;

  const QString *myMacroName;
  QPointer<KxQTaskListData> myMacroListPtr;
  QString myErrorText;
  QSet<KxQMacroTaskData *> mySearched;
};

#endif // KXQARGMACROLOOPVISITOR_H
