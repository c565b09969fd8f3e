#ifndef KXQTOOLBAR_H
#define KXQTOOLBAR_H

#include "KxQGui/KxQHasToolButtons.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <vector>

class KxQTool;
class KxQToolBarUserPrefs;
class QAbstractButton;
class QMainWindow;

/// A tool bar that keeps one entry per button ever added, so that buttons
/// can be hidden by the user (kept in the bar's settings group) and by the
/// program independently, and shown again at their place. Separators that
/// would lead or double up are taken out.
class KxQToolBar : public QToolBar, public KxQHasToolButtons
{
  Q_OBJECT

public:
  KxQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, QWidget *parent);
  KxQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name);
  ~KxQToolBar() override;

  int buttonCount() override;
  QPixmap buttonPixmap(int index) override;
  QString buttonText(int index) override;
  bool isButtonCustomizable(int index) override;
  bool isButtonVisible(int index) override;
  bool isButtonHiddenByUser(int index) override;
  bool isButtonHiddenByApp(int index) override;
  void setButtonCustomizable(int index, bool isCustomizable) override;
  void updateSeparators() override;

  virtual bool isVisibleInPrefs();
  virtual bool isButtonEnabled(int index);
  virtual int indexOfButton(QWidget *button);
  virtual void addToolButton(QAbstractButton *button);
  virtual QAbstractButton *createAndAddToolButton(const QString &iconFile,
                                                  const QString &iconSubDir, const QString &text,
                                                  const QString &toolTip, QObject *receiver,
                                                  const char *member);
  virtual QAbstractButton *createAndAddToggleToolButton(const QString &iconFile,
                                                        const QString &iconSubDir,
                                                        const QString &text, const QString &toolTip,
                                                        QObject *receiver, const char *member);
  virtual QAbstractButton *createAndAddAutoRepeatToolButton(const QString &iconFile,
                                                            const QString &iconSubDir,
                                                            const QString &text,
                                                            const QString &toolTip,
                                                            QObject *receiver, const char *member);
  virtual void addTool(KxQTool *tool);
  virtual void appendButton(QWidget *widget, QAction *action);
  virtual QString settingsGroup();
  virtual QAction *nextShownAction(int index);
  virtual int indexOfAction(QAction *action);
  virtual QAbstractButton *createToolButton(const QString &iconFile, const QString &iconSubDir,
                                            const QString &text, const QString &toolTip,
                                            QObject *receiver, const char *member);
  virtual QAbstractButton *createAutoRepeatToolButton(const QString &iconFile,
                                                      const QString &iconSubDir,
                                                      const QString &text, const QString &toolTip,
                                                      QObject *receiver, const char *member);

  KxQToolBarUserPrefs *userPrefs() const { return myUserPrefs; }

public slots:
  void setButtonVisible(int index, bool isVisible) override;
  void setButtonHiddenByUser(int index, bool isHidden) override;
  void setButtonHiddenByApp(int index, bool isHidden) override;
  virtual void setButtonEnabled(int index, bool isEnabled);
  void saveState() override;
  void readState() override;

protected:
  void actionEvent(QActionEvent *event) override;
  void childEvent(QChildEvent *event) override;
  bool event(QEvent *event) override;

private:
  void init();
  bool isValidIndex(int index);
  /// The button follows the main window's tool button style.
  void followStyle(QAbstractButton *button);
  void showEntry(int index, QAction *before);
  void hideEntry(int index);

  QMainWindow *myMainWindow;
  QString mySettingsGroup;
  KxQToolBarUserPrefs *myUserPrefs;
  std::vector<QPointer<QWidget>> myButtons;
  std::vector<QPointer<QAction>> myActions;
  std::vector<QPixmap> myButtonPixmaps;
  std::vector<QString> myButtonTexts;
  QList<bool> myIsHiddenByUser;
  QList<bool> myIsHiddenByApp;
  QList<bool> myIsCustomizable;
  bool myIsVisible;
};

#endif // KXQTOOLBAR_H
