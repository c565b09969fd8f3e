#ifndef KXQLINEEDIT_H
#define KXQLINEEDIT_H

#include <QLineEdit>
#include <QPointer>

class KxQPopupMenu;

/// Line edit whose width is a number of characters and whose context menu can
/// be replaced by a menu of the owner.
class KxQLineEdit : public QLineEdit
{
  Q_OBJECT

public:
  KxQLineEdit(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
              int charWidth = 0);
  explicit KxQLineEdit(QWidget *parent = nullptr, const char *name = nullptr, int charWidth = 0);
  ~KxQLineEdit() override;

  virtual void setFont(const QFont &font);
  virtual void updateWidth();
  virtual void setMargin(int margin);
  virtual void refreshWidth();
  virtual void removePopupMenu();
  virtual void setPopupMenu(KxQPopupMenu *menu);
  virtual KxQPopupMenu *popupMenu();

  int charWidth() const { return myCharWidth; }

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  void init(const char *name, int charWidth);

  int myCharWidth;
  QPointer<KxQPopupMenu> myPopupMenu;
};

#endif // KXQLINEEDIT_H
