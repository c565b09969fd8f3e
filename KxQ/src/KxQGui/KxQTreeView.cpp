#include "KxQGui/KxQTreeView.h"

#include "KxQCore/KxQEnv.h"

#include <QKeyEvent>
#include <QMessageBox>

KxQTreeView::KxQTreeView(QWidget* parent) : QTreeView(parent) {}

void KxQTreeView::keyPressEvent(QKeyEvent* event)
{
  if (event == nullptr)
    return;
  if (event->key() == Qt::Key_F1 || event->text() == QLatin1String("?"))
  {
    const QString text =
      model() != nullptr ? model()->data(currentIndex(), Qt::WhatsThisRole).toString() : QString();
    if (!text.isEmpty())
      QMessageBox::information(this, KxQEnv::getIt()->appName(), text, QMessageBox::Ok,
                               QMessageBox::NoButton);
    return;
  }
  QTreeView::keyPressEvent(event);
}
