#include "KxQGui/KxQOptionalMessageBox.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserPrefs.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQPushButton.h"

#include <QMessageBox>
#include <QSettings>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQOptionalMessageBox";
const QString MESSAGES_GROUP = QStringLiteral("/Messages");
} // namespace

const char *const KxQOptionalMessageBox::INVALID_KEY = "INVALID_KEY";

KxQOptionalMessageBox::KxQOptionalMessageBox(bool *showFlag, QWidget *parent, const char *name,
                                             Qt::WindowFlags flags, bool hasCheckBox)
    : KxQMessageBox(hasCheckBox, parent, name, flags), myShowFlag(showFlag), myAllowedButton(-1)
{
  connectCheckBox();
}

KxQOptionalMessageBox::KxQOptionalMessageBox(const QString &key, QWidget *parent, const char *name,
                                             Qt::WindowFlags flags, bool hasCheckBox)
    : KxQMessageBox(hasCheckBox, parent, name, flags), myShowFlag(nullptr), myKey(key),
      myAllowedButton(-1)
{
  if ((name == nullptr || *name == '\0') && !key.isEmpty())
    setObjectName(key);
  connectCheckBox();
}

KxQOptionalMessageBox::~KxQOptionalMessageBox() = default;

void KxQOptionalMessageBox::connectCheckBox()
{
  if (!KXQ_ASSERT(myDoNotShowCheckBox != NULL, UNIT))
    return;
  myDoNotShowCheckBox->setChecked(myShowFlag != nullptr && !*myShowFlag);
  connect(myDoNotShowCheckBox, SIGNAL(toggled(bool)), this, SLOT(handleShowAgainToggled(bool)),
          Qt::UniqueConnection);
}

void KxQOptionalMessageBox::setSettingsKey(const QString &key)
{
  myKey = key;
}

void KxQOptionalMessageBox::setAllowedButton(int button)
{
  myAllowedButton = button;
}

void KxQOptionalMessageBox::handleShowAgainToggled(bool isOn)
{
  const bool isShowAgain = !isOn;
  if (myShowFlag != nullptr)
    *myShowFlag = isShowAgain;
  KxQPushButton *allowed = button(myAllowedButton);
  if (myAllowedButton != -1 && allowed != nullptr)
  {
    if (isOn)
    {
      setButtonsEnabled(false);
      allowed->setEnabled(true);
      setCursor(Qt::ArrowCursor);
    }
    else
    {
      setButtonsEnabled(true);
    }
  }
  emit showAgainToggled(isShowAgain);
}

void KxQOptionalMessageBox::hideEvent(QHideEvent *event)
{
  KxQMessageBox::hideEvent(event);
  if (myKey.isEmpty())
    return;
  setShowMessage(myKey, myDoNotShowCheckBox == nullptr || !myDoNotShowCheckBox->isChecked());
}

int KxQOptionalMessageBox::information(const QString &key, QWidget *parent, const QString &caption,
                                       const QString &text, const QString &button0Text,
                                       const QString &button1Text, const QString &button2Text,
                                       int defaultButton, int escapeButton, int textFormat,
                                       bool isShowAgain, const QString &checkBoxText,
                                       int allowedButton)
{
  bool showFlag = true;
  return showMessage(QMessageBox::Information, &showFlag, parent, caption, text, button0Text,
                     button1Text, button2Text, defaultButton, escapeButton, key, textFormat,
                     checkBoxText, allowedButton, isShowAgain);
}

int KxQOptionalMessageBox::question(const QString &key, QWidget *parent, const QString &caption,
                                    const QString &text, const QString &button0Text,
                                    const QString &button1Text, const QString &button2Text,
                                    int defaultButton, int escapeButton, int textFormat,
                                    bool isShowAgain, const QString &checkBoxText,
                                    int allowedButton)
{
  bool showFlag = true;
  return showMessage(QMessageBox::Question, &showFlag, parent, caption, text, button0Text,
                     button1Text, button2Text, defaultButton, escapeButton, key, textFormat,
                     checkBoxText, allowedButton, isShowAgain);
}

int KxQOptionalMessageBox::warning(const QString &key, QWidget *parent, const QString &caption,
                                   const QString &text, const QString &button0Text,
                                   const QString &button1Text, const QString &button2Text,
                                   int defaultButton, int escapeButton, int textFormat,
                                   bool isShowAgain, const QString &checkBoxText, int allowedButton)
{
  bool showFlag = true;
  return showMessage(QMessageBox::Warning, &showFlag, parent, caption, text, button0Text,
                     button1Text, button2Text, defaultButton, escapeButton, key, textFormat,
                     checkBoxText, allowedButton, isShowAgain);
}

int KxQOptionalMessageBox::informationWithFlag(bool *isShowAgain, QWidget *parent,
                                               const QString &caption, const QString &text,
                                               const QString &button0Text,
                                               const QString &button1Text,
                                               const QString &button2Text, int defaultButton,
                                               int escapeButton, int textFormat)
{
  return showMessage(QMessageBox::Information, isShowAgain, parent, caption, text, button0Text,
                     button1Text, button2Text, defaultButton, escapeButton,
                     QString::fromLatin1(INVALID_KEY), textFormat, QString(), -1, true);
}

int KxQOptionalMessageBox::warningWithFlag(bool *isShowAgain, QWidget *parent,
                                           const QString &caption, const QString &text,
                                           const QString &button0Text, const QString &button1Text,
                                           const QString &button2Text, int defaultButton,
                                           int escapeButton, int textFormat)
{
  return showMessage(QMessageBox::Warning, isShowAgain, parent, caption, text, button0Text,
                     button1Text, button2Text, defaultButton, escapeButton,
                     QString::fromLatin1(INVALID_KEY), textFormat, QString(), -1, true);
}

int KxQOptionalMessageBox::showMessage(int icon, bool *showFlag, QWidget *, const QString &caption,
                                       const QString &text, const QString &button0Text,
                                       const QString &button1Text, const QString &button2Text,
                                       int defaultButton, int escapeButton, const QString &key,
                                       int textFormat, const QString &checkBoxText,
                                       int allowedButton, bool showValue)
{
  if ((showFlag != nullptr && !*showFlag) || !isShowMessage(key))
    return defaultButton;
  if (showFlag != nullptr)
    *showFlag = showValue;

  KxQOptionalMessageBox *box =
      new KxQOptionalMessageBox(showFlag, KxQApplication::getMainWidget(), "KxQOptionalInfoBox",
                                Qt::WindowFlags(), !key.isEmpty());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(caption);
  box->setTextFormat(Qt::TextFormat(textFormat));
  if (!key.isEmpty() && key != QLatin1String(INVALID_KEY))
  {
    box->setSettingsKey(key);
    box->setObjectName(key);
  }
  box->setText(text);
  box->setIcon(icon);
  if (!checkBoxText.isEmpty())
    box->setDoNotShowText(checkBoxText);
  box->setButtonText(0, button0Text.isEmpty() ? tr("OK") : button0Text);
  box->setButtonText(1, button1Text);
  box->setButtonText(2, button2Text);
  box->setDefaultButton(defaultButton);
  box->setEscapeButton(escapeButton);
  box->setAllowedButton(allowedButton);
  box->adjustSize();
  box->setMinimumSize(box->size());
  return box->exec();
}

bool KxQOptionalMessageBox::isShowMessage(const QString &key)
{
  if (key.isEmpty())
    return true;
  QSettings *settings = KxQEnv::getIt()->createSettings();
  if (!KXQ_ASSERT(settings != NULL, UNIT))
    return true;
  settings->beginGroup(MESSAGES_GROUP);
  const bool isShow = settings->value(key, true).toBool();
  settings->endGroup();
  settings->deleteLater();
  return isShow;
}

void KxQOptionalMessageBox::setShowMessage(const QString &key, bool isShow)
{
  if (key.isEmpty())
    return;
  QSettings *settings = KxQEnv::getIt()->createSettings();
  if (!KXQ_ASSERT(settings != NULL, UNIT))
    return;
  settings->beginGroup(MESSAGES_GROUP);
  settings->setValue(key, isShow);
  settings->endGroup();
  settings->deleteLater();
}

void KxQOptionalMessageBox::resetShowMessages()
{
  QSettings *settings = KxQEnv::getIt()->createSettings();
  if (!KXQ_ASSERT(settings != NULL, UNIT))
    return;
  settings->beginGroup(MESSAGES_GROUP);
  for (const QString &key : settings->allKeys())
  {
    qDebug("KxQOptionalMessageBox::resetShowMessages() About to reset %s", qPrintable(key));
    settings->remove(key);
  }
  settings->endGroup();
  settings->deleteLater();
}

void KxQOptionalMessageBox::importMessageSettings()
{
  if (!KxQUserPrefs::isImportingSettings())
    return;
  KxQEnv *env = KxQEnv::getIt();
  QSettings *readSettings = env->createSettings(QSettings::Format(env->settingsFormat()),
                                                QSettings::Scope(env->settingsScope()),
                                                KxQUserPrefs::importOrganization());
  if (!KXQ_ASSERT(readSettings != NULL, UNIT))
    return;
  QSettings *writeSettings = env->createSettings();
  if (!KXQ_ASSERT(writeSettings != NULL, UNIT))
  {
    readSettings->deleteLater();
    return;
  }
  readSettings->beginGroup(MESSAGES_GROUP);
  writeSettings->beginGroup(MESSAGES_GROUP);
  for (const QString &key : readSettings->allKeys())
  {
    const QVariant value = readSettings->value(key);
    if (!key.isEmpty() && value.isValid() && !value.isNull())
      writeSettings->setValue(key, value);
  }
  readSettings->endGroup();
  writeSettings->endGroup();
  readSettings->deleteLater();
  writeSettings->deleteLater();
}
