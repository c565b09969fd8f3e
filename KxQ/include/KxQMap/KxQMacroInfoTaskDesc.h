#ifndef KXQMACROINFOTASKDESC_H
#define KXQMACROINFOTASKDESC_H

#include "KxQMap/KxQTaskInfoTaskDesc.h"

/// The "MacroDesc" (plain macro) and "MacroTemplateDesc" (macro template)
/// lines of "MacroInfo:": a macro's name and description.
class KxQMacroInfoTaskDesc : public KxQTaskInfoTaskDesc
{
public:
  KxQMacroInfoTaskDesc(KxQMapData *mapData, bool isTemplate, const char *keyword,
                       const char *infoType, int taskListIndex);

  /// Takes only a macro of the descriptor's kind (template or plain).
  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQTaskData *createTask(const QString &name, const QString &description,
                          const QStringList &classes, int numArgs, QObject *parent) override;
  /// After the "MacroInfo:" lines: every macro rebuilds itself from what
  /// was read (a template its user parameters).
  virtual bool updateMacros();

private:
  bool myIsTemplate;
};

#endif // KXQMACROINFOTASKDESC_H
