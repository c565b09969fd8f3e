#include "KxQGui/KxQLineEdit.h"

#include "KxQGui/KxQPopupMenu.h"

#include <QContextMenuEvent>
#include <QFontMetrics>

KxQLineEdit::KxQLineEdit(const QString &text, QWidget *parent, const char *name, int charWidth)
    : QLineEdit(text, parent)
{
  init(name, charWidth);
}

KxQLineEdit::KxQLineEdit(QWidget *parent, const char *name, int charWidth) : QLineEdit(parent)
{
  init(name, charWidth);
}

KxQLineEdit::~KxQLineEdit() = default;

void KxQLineEdit::init(const char *name, int charWidth)
{
  myCharWidth = charWidth;
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  updateWidth();
}

void KxQLineEdit::setFont(const QFont &font)
{
  QLineEdit::setFont(font);
  updateWidth();
}

void KxQLineEdit::updateWidth()
{
  if (myCharWidth <= 0)
    return;
  const QFontMetrics metrics(font());
  const int charPixels =
      qMax(metrics.horizontalAdvance(tr("A")), metrics.horizontalAdvance(tr("0")));
  const int width = int((myCharWidth + 0.5) * charPixels);
  setMinimumWidth(width);
  setMaximumWidth(width);
}

void KxQLineEdit::setMargin(int margin)
{
  setContentsMargins(margin, margin, margin, margin);
  updateWidth();
}

void KxQLineEdit::refreshWidth()
{
  updateWidth();
}

void KxQLineEdit::removePopupMenu()
{
  myPopupMenu = nullptr;
}

void KxQLineEdit::setPopupMenu(KxQPopupMenu *menu)
{
  myPopupMenu = menu;
}

KxQPopupMenu *KxQLineEdit::popupMenu()
{
  if (myPopupMenu != nullptr)
    myPopupMenu->setOwnerWidget(this);
  return myPopupMenu;
}

void KxQLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
  if (myPopupMenu == nullptr)
  {
    QLineEdit::contextMenuEvent(event);
    return;
  }
  QPoint pos = event->globalPos();
  if (event->reason() != QContextMenuEvent::Mouse)
    pos = mapToGlobal(QPoint(event->x(), 0)) + QPoint(width() / 2, height() / 2);
  // Nothing here touches the menu or this line edit after the menu ran, so
  // either may be deleted while it runs.
  myPopupMenu->setOwnerWidget(this);
  myPopupMenu->exec(pos);
}
