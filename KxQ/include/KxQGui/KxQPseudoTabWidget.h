#ifndef KXQPSEUDOTABWIDGET_H
#define KXQPSEUDOTABWIDGET_H

#include <QWidget>

class QButtonGroup;
class QStackedWidget;

/// A tab widget made of checkable tool buttons over a stack of pages; only
/// the current page takes part in the focus chain.
class KxQPseudoTabWidget : public QWidget
{
  Q_OBJECT

public:
  explicit KxQPseudoTabWidget(QWidget *parent = nullptr);
  ~KxQPseudoTabWidget() override;

  /// The page index, or -1.
  virtual int addTab(QWidget *w, const QString &tabName, const QString &toolTip = QString());
  virtual int indexOf(QWidget *w);
  virtual QWidget *widget(int index);
  virtual void setCurrentIndex(int index);
  virtual void setCurrentTab(const QString &tabName);
  virtual int currentIndex();
  virtual QString tabText(int index);
  /// Shows a tab, which becomes the current one, or hides it and its page;
  /// the current tab's page goes to the next shown tab.
  virtual void setTabVisible(int index, bool isVisible);
  virtual bool isTabVisible(int index);

signals:
  void currentChanged(int index);

protected slots:
  virtual void handleButtonToggled(bool isOn);

protected:
  bool focusNextPrevChild(bool next) override;

private:
  QWidget *myButtonBox;
  QButtonGroup *myButtonGroup;
  QStackedWidget *myWidgetStack;
};

#endif // KXQPSEUDOTABWIDGET_H
