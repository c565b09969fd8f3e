#ifndef KXQWIDGETACTIONAUTOREPEATBUTTON_H
#define KXQWIDGETACTIONAUTOREPEATBUTTON_H

#include <QString>
#include <QWidgetAction>

/// An action shown as an auto-repeating tool button in every tool bar or
/// menu that holds it: holding a button triggers the action again and again.
class KxQWidgetActionAutoRepeatButton : public QWidgetAction
{
  Q_OBJECT

public:
  KxQWidgetActionAutoRepeatButton(const QString &iconFileName, const QString &iconFolder,
                                  const QString &text, const QString &toolTip, QObject *parent);
  ~KxQWidgetActionAutoRepeatButton() override;

public slots:
  virtual void handleChanged();

protected:
  QWidget *createWidget(QWidget *parent) override;
  void deleteWidget(QWidget *widget) override;

private:
  QString myIconFileName;
  QString myIconFolder;
  QString myText;
  QString myToolTip;
};

#endif // KXQWIDGETACTIONAUTOREPEATBUTTON_H
