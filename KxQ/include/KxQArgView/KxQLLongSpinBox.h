#ifndef KXQLLONGSPINBOX_H
#define KXQLLONGSPINBOX_H

#include <QAbstractSpinBox>

/// A spin box for 64-bit values; only complete numbers in range are taken.
class KxQLLongSpinBox : public QAbstractSpinBox
{
  Q_OBJECT
  Q_PROPERTY(qlonglong minimum READ minimum WRITE setMinimum)
  Q_PROPERTY(qlonglong maximum READ maximum WRITE setMaximum)
  Q_PROPERTY(qlonglong value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
  explicit KxQLLongSpinBox(QWidget *parent = nullptr);

  qlonglong minimum() const { return myMinimum; }
  qlonglong maximum() const { return myMaximum; }
  qlonglong value() const { return myValue; }
  void setMinimum(qlonglong v) { myMinimum = v; }
  void setMaximum(qlonglong v) { myMaximum = v; }

  QValidator::State validate(QString &input, int &pos) const override;
  void stepBy(int steps) override;
  virtual qlonglong valueFromText(const QString &text) const;
  virtual QString textFromValue(qlonglong value) const;

signals:
  void valueChanged(qlonglong v);

public slots:
  void setValue(qlonglong val);
  void onEditFinished();

protected:
  StepEnabled stepEnabled() const override;

private:
  qlonglong myMinimum;
  qlonglong myMaximum;
  qlonglong myValue;
};

#endif // KXQLLONGSPINBOX_H
