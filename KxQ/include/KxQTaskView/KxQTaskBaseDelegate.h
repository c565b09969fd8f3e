#ifndef KXQTASKBASEDELEGATE_H
#define KXQTASKBASEDELEGATE_H

#include "KxQTaskModel/KxQTaskData.h"

#include <QStyledItemDelegate>

class KxQTaskTreeView;
class QTreeView;

/// Paints a task row as one line of rich text: weight, style and colour by
/// the task's state, strike-out for invalid tasks, the selection background
/// and the drop line.
class KxQTaskBaseDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  explicit KxQTaskBaseDelegate(QObject *parent = nullptr);
  ~KxQTaskBaseDelegate() override;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;

  virtual void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const;
  virtual void setTreeInfo(bool isSourceTree, QTreeView *view);
  virtual QStyleOptionViewItem prepareOption(const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const;
  virtual int editableState(int state, const QModelIndex &index) const;
  virtual KxQTaskTreeView *findTaskTreeView(QWidget *widget) const;
  virtual void paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const;
  virtual QString taskDisplayText(const QModelIndex &index) const;

  /// The rich text drawTaskText paints for a row (its markup).
  QString taskHtml(const QStyleOptionViewItem &option, const QModelIndex &index) const;
  bool isSourceTree() const;
  QTreeView *treeView() const;

signals:
  void taskNamed(KxQTaskData::TaskNameStatus status, QString taskName, QString taskLocation);
  void newDropIndicatorLine(int x1, int y1, int x2, int y2);

public slots:
  void onValueChanged(int value);
  void onValueChanged(double value);
  void onValueChanged(const QString &value);

protected:
  void drawTaskText(QPainter *painter, const QModelIndex &index, const QStyleOptionViewItem &option,
                    int leftOffset) const;
  bool isInGoalsList(const QModelIndex &index) const;
  bool isGreyedGoalSubTask(const QModelIndex &index) const;
  void commitSender();

  bool myIsSourceTree;
  QTreeView *myTreeView;
};

#endif // KXQTASKBASEDELEGATE_H
