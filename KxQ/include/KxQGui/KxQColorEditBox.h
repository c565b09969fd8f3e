#ifndef KXQCOLOREDITBOX_H
#define KXQCOLOREDITBOX_H

#include <QColor>
#include <QPixmap>
#include <QWidget>

class KxQLineEdit;
class KxQPushButton;

/// Edits one colour as a hexadecimal RGB text ("0xFF8000") and through the
/// colour dialog behind a swatch button; both stay in step.
class KxQColorEditBox : public QWidget
{
  Q_OBJECT

public:
  KxQColorEditBox(const QColor &color, QWidget *parent = nullptr, const char *name = nullptr,
                  int charWidth = 0, bool isCellEditor = false);
  ~KxQColorEditBox() override;

  /// The colour of the text; the stored colour when the text does not parse.
  virtual QColor color();
  virtual QString text();
  virtual void setColor(const QColor &color);

  KxQLineEdit *lineEdit() const { return myLineEdit; }
  KxQPushButton *colorButton() const { return myColorButton; }

  /// "0x" and six upper-case hex digits of the colour's RGB value.
  static QString colorToText(const QColor &color);

public slots:
  virtual void setRgb(QRgb rgb);
  virtual void handleChooseButtonClicked();

protected slots:
  virtual void handleTextChanged(QString text);

signals:
  void colorChanged(QRgb rgb);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void applyColor(const QColor &color, bool isForced);

  QColor myColor;
  KxQLineEdit *myLineEdit;
  KxQPushButton *myColorButton;
  QPixmap mySwatch;
  bool myIsUpdating;
};

#endif // KXQCOLOREDITBOX_H
