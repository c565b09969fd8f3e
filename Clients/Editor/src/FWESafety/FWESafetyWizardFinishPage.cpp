#include "FWESafety/FWESafetyWizardFinishPage.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWESafety/FWESafetyWizard.h"
#include "FWESafety/FWESafetyWizardUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "platform/KxAtomicFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace
{
const char *UNIT = "FWESafety/FWESafetyWizardFinishPage";
typedef KxQSafetyStatusData Safety;
const char *const TEMPLATE_PATH = ":/resources/safety/CommissioningCertificateTemplate.rtf";
} // namespace

FWESafetyWizardFinishPage::FWESafetyWizardFinishPage(FWESafetyWizard *wizard, int system,
                                                     const QString &systemLabel,
                                                     const QString &restoreText,
                                                     const QString &certificateDescription)
    : FWESafetyWizardPage(wizard), mySystem(system), mySystemLabel(systemLabel),
      myRestoreText(restoreText), myCertificateDescription(certificateDescription),
      myFinishTimer(nullptr), myIsStatusReceived(false), myResultLabel(nullptr),
      myCertificateButton(nullptr)
{
  if (wizard != nullptr)
    setTitle(wizard->safetySystemTitle(system));
  setSubTitle(tr("Test Complete"));
  myResultLabel = createLabel(QStringLiteral("<br><br>"));
  gridLayout()->addWidget(myResultLabel, nextRow(), 0);
  const int spacerRow = nextRow();
  addSpacerRow(8, 0);
  gridLayout()->setRowStretch(spacerRow, 3);
  myCertificateButton = new QPushButton(tr("Generate Certificate"), this);
  connect(myCertificateButton, &QPushButton::clicked, this,
          &FWESafetyWizardFinishPage::handleGenerateCertificateClicked);
  gridLayout()->addWidget(myCertificateButton, nextRow(), 0, Qt::AlignLeft);
  addSpacerRow(8, 0);
}

FWESafetyWizardFinishPage::~FWESafetyWizardFinishPage() = default;

int FWESafetyWizardFinishPage::safetySystem() const
{
  return mySystem;
}

int FWESafetyWizardFinishPage::nextId() const
{
  return -1;
}

QString FWESafetyWizardFinishPage::certificateDescription() const
{
  return myCertificateDescription;
}

QString FWESafetyWizardFinishPage::showResultSubTitle(int status, bool isManualOverride) const
{
  if (status != KxQ::TRI_STATE_PASSED)
    return tr("Test Failed");
  return isManualOverride ? tr("Manual Override") : tr("Test Complete");
}

void FWESafetyWizardFinishPage::initializePage()
{
  FWESafetyWizardPage::initializePage();
  if (!KXQ_ASSERT_TEXT(mySystem >= 0, "safetySystem() >= 0", UNIT))
    return;
  setSubTitle(showResultSubTitle(testStatus(mySystem), isManualOverride(mySystem)));
  myIsStatusReceived = false;
  myCertificateButton->hide();
  KxQSafetyStatusData *data = safetyStatusData();
  if (data != nullptr && data->safetyState(mySystem) == Safety::SAFETY_TEST)
  {
    myResultLabel->setText(tr("One moment please..."));
    if (myFinishTimer == nullptr)
    {
      myFinishTimer = new QTimer(this);
      connect(myFinishTimer, &QTimer::timeout, this,
              &FWESafetyWizardFinishPage::handleFinishTestTimeout);
    }
    myFinishTimer->setSingleShot(true);
    FWESafetyWizard *w = safetyWizard();
    myFinishTimer->start(w != nullptr ? w->robotWaitMs() : int(FWESafetyWizard::ROBOT_WAIT_MS));
  }
  else
    handleSafetyStatusSubjectChanged();
  setNextTestVisible(true);
  setTestStarted(false);
}

void FWESafetyWizardFinishPage::stopTimers()
{
  if (myFinishTimer != nullptr)
    myFinishTimer->stop();
}

void FWESafetyWizardFinishPage::handleSafetyStatusSubjectChanged()
{
  KxQSafetyStatusData *data = safetyStatusData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "safetyStatusData() != NULL", UNIT))
    return;
  if (!isVisible() && isCalledBySafetyData())
    return;
  if (!KXQ_ASSERT_TEXT(mySystem >= 0, "safetySystem() >= 0", UNIT))
    return;
  int r = data->safetyState(mySystem);
  if (r == Safety::SAFETY_TEST)
    return;
  myIsStatusReceived = true;
  if (myFinishTimer != nullptr)
    myFinishTimer->stop();
  const int v = testStatus(mySystem);
  const bool o = isManualOverride(mySystem);
  const int f = v == KxQ::TRI_STATE_PASSED && r == Safety::SAFETY_COMMISSIONED
                    ? KxQ::TRI_STATE_PASSED
                    : KxQ::TRI_STATE_FAILED;
  setSubTitle(showResultSubTitle(f, o));
  if (v == KxQ::TRI_STATE_FAILED && r == Safety::SAFETY_COMMISSIONED)
    r = mySystem == Safety::SAFETY_LASER ? Safety::SAFETY_WARNING : Safety::SAFETY_FAILED;
  FWESafetyWizard *w = safetyWizard();
  if (w != nullptr)
    w->setInitialTestStatus(mySystem, r);
  QString text = testExtraInfo(mySystem);
  if (text.isEmpty() || v != f)
  {
    switch (r)
    {
    case Safety::SAFETY_UNKNOWN:
      text = tr("<p>Unknown %1 commissioning status.</p>").arg(mySystemLabel);
      break;
    case Safety::SAFETY_FAILED:
    case Safety::SAFETY_WARNING:
      text = tr("<p>The %1 commissioning test has failed.</p>%2")
                 .arg(mySystemLabel, contactProviderText(false));
      break;
    case Safety::SAFETY_COMMISSIONED:
      text = tr("<p>The %1 commissioning test has successfully completed.</p>").arg(mySystemLabel);
      break;
    case Safety::SAFETY_DISABLED:
      text = tr("<p>The %1 system has been disabled.</p>%2")
                 .arg(mySystemLabel, contactProviderText(false));
      break;
    default:
      break;
    }
  }
  if (r == Safety::SAFETY_COMMISSIONED && (data->robotType() == 1 || data->robotType() == 2))
    text += myRestoreText;
  myResultLabel->setText(text);
  // A certificate only for what the robot confirmed as commissioned after a
  // passed test, not for an override.
  myCertificateButton->setVisible(f == KxQ::TRI_STATE_PASSED && !o);
}

void FWESafetyWizardFinishPage::handleFinishTestTimeout()
{
  if (myIsStatusReceived)
    return;
  setSubTitle(tr("Test Failed"));
  QString text;
  if (testStatus(mySystem) == KxQ::TRI_STATE_PASSED)
    text = tr("<p>The robot hardware has not reported that the %1 was commissioned.</p>%2")
               .arg(mySystemLabel, contactProviderText(false));
  else
    text = tr("<p>The robot hardware has not responded to the %1 test failure.</p>%2")
               .arg(mySystemLabel, testExtraInfo(mySystem));
  setTestStatus(mySystem, KxQ::TRI_STATE_FAILED, text, isManualOverride(mySystem));
  myResultLabel->setText(text);
  myCertificateButton->hide();
}

QString FWESafetyWizardFinishPage::rtfEscaped(const QString &text)
{
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text)
  {
    const ushort u = c.unicode();
    if (u == '\\' || u == '{' || u == '}')
    {
      escaped += QLatin1Char('\\');
      escaped += c;
    }
    else if (u >= 0x20 && u < 0x7f)
      escaped += c;
    else
      // A signed 16-bit number, then the one-character fallback.
      escaped += QStringLiteral("\\u%1?").arg(int(static_cast<short>(u)));
  }
  return escaped;
}

bool FWESafetyWizardFinishPage::makeCertificate(QByteArray *certificate, QString *error) const
{
  QFile file(QString::fromLatin1(TEMPLATE_PATH));
  if (!file.open(QIODevice::ReadOnly))
  {
    *error = file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty())
  {
    *error = tr("the template is empty");
    return false;
  }
  QString text = QString::fromUtf8(bytes);
  text.replace(QStringLiteral("^date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
               Qt::CaseSensitive);
  text.replace(QStringLiteral("^description"), rtfEscaped(certificateDescription()),
               Qt::CaseSensitive);
  *certificate = text.toUtf8();
  return true;
}

bool FWESafetyWizardFinishPage::writeCertificate(const QString &filePathName, QString *error) const
{
  QByteArray certificate;
  if (!makeCertificate(&certificate, error))
  {
    *error = tr("The certificate template cannot be read: %1").arg(*error);
    return false;
  }
  KxAtomicFile file(QFile::encodeName(filePathName).toStdString());
  if (!file.open() || !file.write(certificate.constData(), size_t(certificate.size())) ||
      !file.commit())
  {
    const int code = file.getErrno();
    *error = tr("The certificate %1 cannot be written: %2")
                 .arg(QDir::toNativeSeparators(filePathName),
                      QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO)));
    return false;
  }
  return true;
}

void FWESafetyWizardFinishPage::handleGenerateCertificateClicked()
{
  if (!KXQ_ASSERT_TEXT(mySystem >= 0, "safetySystem() >= 0", UNIT))
  {
    qDebug("FWESafetyWizardFinishPage::handleGenerateCertificateClicked() invalid system %i",
           mySystem);
    return;
  }
  FWESafetyWizardUserPrefs *prefs = userPrefs();
  QString fileName;
  QString dirName;
  if (prefs != nullptr)
  {
    fileName = prefs->certificateFileName(mySystem);
    dirName = prefs->certificateDirName(mySystem);
    if (dirName.isEmpty())
      dirName = prefs->lastCertificateDirName();
  }
  if (dirName.isEmpty())
    dirName = QDir::homePath();
  QWidget *parent = FWEMainWindowServices::existingWindow();
  if (parent == nullptr)
    parent = safetyWizard();
  const QString path = QFileDialog::getSaveFileName(parent, KxQEnv::getIt()->appName(),
                                                    KxQ::joinPath(dirName, fileName), QString());
  if (path.isEmpty())
  {
    qDebug("FWESafetyWizardFinishPage::handleGenerateCertificateClicked() cancelled");
    return;
  }
  const QString nativePath = QDir::toNativeSeparators(path);
  if (prefs != nullptr)
  {
    prefs->setCertificateFileName(mySystem, KxQ::pathFileName(nativePath));
    prefs->setCertificateDirName(mySystem, KxQ::pathDirName(nativePath));
  }
  QString error;
  if (!writeCertificate(path, &error))
  {
    qWarning("FWESafetyWizardFinishPage::handleGenerateCertificateClicked() %s",
             error.toUtf8().constData());
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), error, QMessageBox::Ok,
                    safetyWizard());
    box.setObjectName(QStringLiteral("certificateErrorBox"));
    // The message names the chosen file.
    KxQ::showAsPlainText(&box);
    box.exec();
  }
}

// Preferences

FWESafetyWizardUserPrefs::FWESafetyWizardUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name)
{
  myCertificateFileName[Safety::ESTOP] = tr("EStop Safety Commissioning Certificate.rtf");
  myCertificateFileName[Safety::SAFETY_LASER] =
      tr("Safety Laser Safety Commissioning Certificate.rtf");
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWESafetyWizardUserPrefs::~FWESafetyWizardUserPrefs() = default;

bool FWESafetyWizardUserPrefs::isSystem(int system)
{
  return system == Safety::ESTOP || system == Safety::SAFETY_LASER;
}

bool FWESafetyWizardUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const FWESafetyWizardUserPrefs *prefs = qobject_cast<const FWESafetyWizardUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  for (int system = 0; system < 2; ++system)
  {
    myCertificateFileName[system] = prefs->myCertificateFileName[system];
    myCertificateDirName[system] = prefs->myCertificateDirName[system];
  }
  return true;
}

KxQUserPrefs *FWESafetyWizardUserPrefs::clone()
{
  FWESafetyWizardUserPrefs *copy = new FWESafetyWizardUserPrefs(false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWESafetyWizardUserPrefs::createDefault()
{
  return new FWESafetyWizardUserPrefs(false, nullptr, nullptr);
}

QString FWESafetyWizardUserPrefs::settingsGroup()
{
  return QStringLiteral("/SafetyWizard");
}

namespace
{
const char *const SAFETY_PREFS_GROUPS[2] = {"eStop", "safetyLaser"};
}

void FWESafetyWizardUserPrefs::doReadState(QSettings *settings)
{
  for (int system = 0; system < 2; ++system)
  {
    settings->beginGroup(QString::fromLatin1(SAFETY_PREFS_GROUPS[system]));
    myCertificateFileName[system] =
        settings->value(QStringLiteral("certificateFileName"), myCertificateFileName[system])
            .toString();
    myCertificateDirName[system] =
        settings->value(QStringLiteral("certificateDirName"), myCertificateDirName[system])
            .toString();
    settings->endGroup();
  }
}

void FWESafetyWizardUserPrefs::doSaveState(QSettings *settings)
{
  for (int system = 0; system < 2; ++system)
  {
    settings->beginGroup(QString::fromLatin1(SAFETY_PREFS_GROUPS[system]));
    settings->setValue(QStringLiteral("certificateFileName"), myCertificateFileName[system]);
    settings->setValue(QStringLiteral("certificateDirName"), myCertificateDirName[system]);
    settings->endGroup();
  }
}

QString FWESafetyWizardUserPrefs::certificateFileName(int system)
{
  return isSystem(system) ? myCertificateFileName[system] : QString();
}

QString FWESafetyWizardUserPrefs::certificateDirName(int system)
{
  return isSystem(system) ? myCertificateDirName[system] : QString();
}

void FWESafetyWizardUserPrefs::setCertificateFileName(int system, const QString &name)
{
  if (!isSystem(system) || myCertificateFileName[system] == name)
    return;
  myCertificateFileName[system] = name;
  emit prefsChanged();
}

void FWESafetyWizardUserPrefs::setCertificateDirName(int system, const QString &dir)
{
  if (!isSystem(system) || myCertificateDirName[system] == dir)
    return;
  myCertificateDirName[system] = dir;
  emit prefsChanged();
}

QString FWESafetyWizardUserPrefs::lastCertificateDirName()
{
  for (const QString &dir : myCertificateDirName)
    if (!dir.isEmpty())
      return dir;
  return QString();
}
