#ifndef FWECOORDEDIT_H
#define FWECOORDEDIT_H

#include "KxQGui/KxQLineEdit.h"

/// A one-line field for one coordinate of a map object: it holds whole
/// millimetres, shows and takes them in the user's coordinate display
/// unit, and shows the value again when that unit changes.
class FWECoordEdit : public KxQLineEdit
{
  Q_OBJECT

public:
  explicit FWECoordEdit(QWidget *parent = nullptr, const char *name = nullptr, int charWidth = 0);
  ~FWECoordEdit() override;

  /// The coordinate in millimetres: the value set while the text is
  /// unchanged, else the text converted; 0 and ok false for an empty or
  /// unconvertible text, which leaves the value as it was.
  virtual int getCoord(bool *ok = nullptr);

public slots:
  virtual void setCoord(int mm);

protected slots:
  virtual void handleTextChanged(const QString &text);
  virtual void handleCoordDisplayChanged();

protected:
  virtual void updateValidator();

private:
  int myCoord;
  bool myIsEdited;
  bool myIsSetting;
  /// The unit the text was shown and typed in: a change of unit reads the
  /// typed text in it before showing the value in the new one.
  int myCoordDisplay;
};

#endif // FWECOORDEDIT_H
