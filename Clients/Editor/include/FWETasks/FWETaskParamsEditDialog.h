#ifndef FWETASKPARAMSEDITDIALOG_H
#define FWETASKPARAMSEDITDIALOG_H

#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <list>
#include <string>

class FWEEditMapWindow;
class FWETaskParamsEditBox;
class FWEUndoStack;
class KxConfigArg;
class KxQMapData;
class KxQTaskData;
class KxQTaskListData;
class QPushButton;

/// The modal dialog around the task editor box: the edits of one opening
/// form one undo step; OK checks the name, the parameters and macro loops
/// first, Cancel takes every edit back.
class FWETaskParamsEditDialog : public QDialog
{
  Q_OBJECT

public:
  FWETaskParamsEditDialog(FWEEditMapWindow *mapWindow, FWEUndoStack *undoStack,
                          QWidget *parent = nullptr);
  ~FWETaskParamsEditDialog() override;

  virtual void setTask(const QModelIndex &taskIndex, bool isEditable, KxQTaskListData *taskList);
  virtual KxQTaskData *task();

  FWETaskParamsEditBox *paramsBox() const { return myParamsBox; }
  QPushButton *okButton() const { return myOkButton; }
  QPushButton *cancelButton() const { return myCancelButton; }

  /// The argument of paramList named by the path, going down one child per
  /// further name; null when the path is empty or a name is missing.
  static KxConfigArg *findParam(std::list<KxConfigArg> *paramList,
                                const std::list<std::string> &paramNamePath);

public slots:
  void accept() override;
  void reject() override;

protected:
  virtual void finishEdit(bool isAccepted);
  virtual bool validateTaskName(QString *errorText);
  virtual bool validateParams(QString *errorText, bool *isChanged);
  virtual bool checkMacroLoops(QString *errorText);
  void closeEvent(QCloseEvent *event) override;
  KxQTaskListData *listForChecks();

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QPointer<KxQMapData> myMapDataPtr;
  QPointer<FWEUndoStack> myUndoStackPtr;
  QPersistentModelIndex myTaskIndex;
  QPointer<KxQTaskData> myTaskPtr;
  QPointer<KxQTaskListData> myTaskListPtr;
  FWETaskParamsEditBox *myParamsBox;
  QPushButton *myOkButton;
  QPushButton *myCancelButton;
  QMap<QString, QSize> mySizes;
  QMap<QString, QPoint> myPositions;
  /// Set from setTask until the edit is finished: its macro is open.
  bool myIsEditOpen;
};

#endif // FWETASKPARAMSEDITDIALOG_H
