#ifndef FWETASKPARAMSEXECUTETEMPLATEDIALOG_H
#define FWETASKPARAMSEXECUTETEMPLATEDIALOG_H

#include "FWETasks/FWETaskParamsEditDialog.h"

#include "KxQTaskModel/KxQMacroRefTaskData.h"

#include <QPointer>

class KxQTaskModel;

/// Runs a macro template on the map window's robot with values filled in
/// on a reference that copies the template's parameters; the template
/// itself is never changed and the dialog stays open for further runs.
class FWETaskParamsExecuteTemplateDialog : public FWETaskParamsEditDialog
{
  Q_OBJECT

public:
  FWETaskParamsExecuteTemplateDialog(FWEEditMapWindow *mapWindow, QWidget *parent = nullptr);
  ~FWETaskParamsExecuteTemplateDialog() override;

  void setTask(const QModelIndex &taskIndex, bool isEditable, KxQTaskListData *taskList) override;
  KxQTaskData *task() override;
  KxQMacroRefTaskData *macroRefTask() const { return myMacroRefTask.data(); }

  /// The text sent with the template: each value in double quotes and a
  /// blank; false when a value holds a double quote, which would end its
  /// field early and split the values on the robot.
  static bool parameterText(KxQTaskData *reference, QString *text, QString *badValue);

public slots:
  void accept() override;
  virtual void updateExecuteEnabled();

private:
  QPointer<KxQMacroRefTaskData> myMacroRefTask;
  QPointer<KxQTaskModel> myTaskModel;
};

#endif // FWETASKPARAMSEXECUTETEMPLATEDIALOG_H
