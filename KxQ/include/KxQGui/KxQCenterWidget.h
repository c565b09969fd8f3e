#ifndef KXQCENTERWIDGET_H
#define KXQCENTERWIDGET_H

#include <QPointer>
#include <QWidget>

/// Keeps its first child widget centred at the top, as large as fits while
/// the child's height follows its width (heightForWidth).
class KxQCenterWidget : public QWidget
{
  Q_OBJECT

public:
  explicit KxQCenterWidget(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQCenterWidget() override;

  /// Resizes this widget itself.
  virtual void setCenterSize(int w, int h);
  virtual void centerChild(int w, int h);

  QWidget *centeredChild() const { return myChild; }

protected:
  void childEvent(QChildEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QPointer<QWidget> myChild;
};

#endif // KXQCENTERWIDGET_H
