#ifndef FWETASKTREEVIEWDRAGWIDGET_H
#define FWETASKTREEVIEWDRAGWIDGET_H

#include <QWidget>

/// The line a task tree view shows where dropped tasks will go.
class FWETaskTreeViewDragWidget : public QWidget
{
  Q_OBJECT

public:
  explicit FWETaskTreeViewDragWidget(QWidget *parent);
  ~FWETaskTreeViewDragWidget() override;

protected:
  void paintEvent(QPaintEvent *event) override;
};

#endif // FWETASKTREEVIEWDRAGWIDGET_H
