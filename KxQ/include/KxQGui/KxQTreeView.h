#ifndef KXQTREEVIEW_H
#define KXQTREEVIEW_H

#include <QTreeView>

/// The client's tree view: F1 or "?" shows the current row's what's-this text.
class KxQTreeView : public QTreeView
{
  Q_OBJECT

public:
  explicit KxQTreeView(QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

#endif // KXQTREEVIEW_H
