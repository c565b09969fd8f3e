#ifndef KXQHASTOOLBUTTONS_H
#define KXQHASTOOLBUTTONS_H

#include <QPixmap>
#include <QString>

/// Interface of every bar of tool buttons: buttons by index, each with a
/// name, a pixmap and the flags hidden by the user, hidden by the program and
/// customisable; the user's hidden buttons are kept in the bar's settings.
class KxQHasToolButtons
{
public:
  virtual ~KxQHasToolButtons() = default;
  virtual int buttonCount() = 0;
  virtual QPixmap buttonPixmap(int index) = 0;
  virtual QString buttonText(int index) = 0;
  virtual bool isButtonCustomizable(int index) = 0;
  virtual bool isButtonVisible(int index) = 0;
  virtual bool isButtonHiddenByUser(int index) = 0;
  virtual bool isButtonHiddenByApp(int index) = 0;
  virtual void setButtonVisible(int index, bool isVisible) = 0;
  virtual void setButtonHiddenByUser(int index, bool isHidden) = 0;
  virtual void setButtonHiddenByApp(int index, bool isHidden) = 0;
  virtual void setButtonCustomizable(int index, bool isCustomizable) = 0;
  virtual void updateSeparators() = 0;
  virtual void readState() = 0;
  virtual void saveState() = 0;
};

#endif // KXQHASTOOLBUTTONS_H
