#ifndef KXQDEGREESSPINBOX_H
#define KXQDEGREESSPINBOX_H

#include <QDoubleSpinBox>

/// Heading entry in degrees, from -179.9 to 180, with a degree sign and
/// wrap-around; shows one decimal, read and written in the C locale.
class KxQDegreesSpinBox : public QDoubleSpinBox
{
  Q_OBJECT

public:
  explicit KxQDegreesSpinBox(QWidget *parent = nullptr, const char *name = nullptr,
                             int decimals = 1);
  ~KxQDegreesSpinBox() override;

  virtual double degrees();

  bool eventFilter(QObject *watched, QEvent *event) override;
  QValidator::State validate(QString &text, int &pos) const override;
  void fixup(QString &text) const override;
  void stepBy(int steps) override;
  double valueFromText(const QString &text) const override;
  QString textFromValue(double value) const override;

public slots:
  virtual void setDegrees(double d);

signals:
  void degreesChanged(double deg, bool isUserEdit);

protected slots:
  virtual void handleValueChanged(double value);

private:
  QString withoutAffixes(const QString &text) const;

  double myDegrees;
  bool myIsUserEdit;
};

#endif // KXQDEGREESSPINBOX_H
