#ifndef KXQBUTTONWITHPOPUP_H
#define KXQBUTTONWITHPOPUP_H

#include "KxQGui/KxQToolButton.h"

/// Tool button that opens a menu, drawn like a push button with a separate
/// arrow part. Down opens the menu from the keyboard.
class KxQButtonWithPopup : public KxQToolButton
{
  Q_OBJECT

public:
  explicit KxQButtonWithPopup(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQButtonWithPopup() override;

  void setPushButtonLook(bool isPushButtonLook);
  void setPopupOpen(bool isOpen);
  bool isPopupOpen() const { return myIsPopupOpen; }

  /// The height of a standard push button, measured by the first such button.
  static int standardButtonHeight();

public slots:
  virtual void handlePopupActivated(int id);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  bool myIsPopupOpen;
  bool myIsPushButtonLook;
};

#endif // KXQBUTTONWITHPOPUP_H
