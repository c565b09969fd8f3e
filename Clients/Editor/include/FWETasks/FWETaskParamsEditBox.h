#ifndef FWETASKPARAMSEDITBOX_H
#define FWETASKPARAMSEDITBOX_H

#include <QModelIndex>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class FWEUndoStack;
class KxQArgTreeView;
class KxQScrollLabel;
class KxQTaskData;
class KxQTaskListData;
class QLabel;
class QLineEdit;
class QTextEdit;

/// Shows one task of a map's task lists: its name, description, classes and
/// parameter tree, with the current parameter's help. Name, description and
/// value edits go to the undo stack as commands at once.
class FWETaskParamsEditBox : public QWidget
{
  Q_OBJECT

public:
  FWETaskParamsEditBox(FWEUndoStack *undoStack, QWidget *parent = nullptr);
  ~FWETaskParamsEditBox() override;

  virtual void setTask(const QModelIndex &taskIndex, int robotId, int mapToolkitId, bool isEditable,
                       KxQTaskListData *taskList);
  virtual KxQTaskData *task();

  QLineEdit *nameEdit() const { return myTaskNameEdit; }
  QTextEdit *descriptionEdit() const { return myTaskDescEdit; }
  KxQArgTreeView *paramTreeView() const { return myParamTreeView; }
  QWidget *nameRow() const { return myNameRow; }
  QLabel *descriptionLabel() const { return myDescLabel; }
  QLabel *classText() const { return myClassText; }
  QModelIndex taskIndex() const { return myTaskIndex; }

public slots:
  virtual void onTaskNameEditingFinished();
  virtual void onTaskDescTextChanged();
  virtual void onCurrentParamChanged(const QModelIndex &currentIndex,
                                     const QModelIndex &previousIndex);

private:
  static QLabel *boldLabel(const QString &text, QWidget *parent);

  QPointer<FWEUndoStack> myUndoStackPtr;
  QPersistentModelIndex myTaskIndex;
  QPointer<KxQTaskData> myTaskPtr;
  QWidget *myNameRow;
  QLineEdit *myTaskNameEdit;
  QLabel *myDescLabel;
  QTextEdit *myTaskDescEdit;
  QPalette myDescPalette;
  QWidget *myClassRow;
  QLabel *myClassText;
  QLabel *myParamLabel;
  KxQArgTreeView *myParamTreeView;
  QWidget *myHelpFrame;
  QLabel *myHelpTitle;
  KxQScrollLabel *myHelpText;
  /// Set while the box fills the fields, so that no command follows.
  bool myIsFilling;
};

#endif // FWETASKPARAMSEDITBOX_H
