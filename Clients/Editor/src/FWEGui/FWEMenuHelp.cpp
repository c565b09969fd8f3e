#include "FWEGui/FWEMenuHelp.h"

#include "FWEGui/FWEDevTreeViewDialog.h"
#include "FWEGui/FWEHelpAboutDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQCore/KxQPlainText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>
#include <QWhatsThis>

namespace
{
const char *MENU_HELP_UNIT = "..\\src\\FWEGui\\FWEMenuHelp";
// The maker's online document library.
const char *const DOCUMENT_LIBRARY_ADDRESS = "https://docs.floorwright.example/library/";
} // namespace

FWEMenuHelp::FWEMenuHelp(QWidget *parent, const char *name) : FWEMainPopupMenu(parent, name)
{
  myHelpFileName = KxQEnv::getIt()->helpFileName();
  if (!myHelpFileName.isEmpty())
  {
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {appDir.filePath(myHelpFileName),
                                    appDir.filePath(QStringLiteral("../") + myHelpFileName)};
    for (const QString &candidate : candidates)
    {
      const QFileInfo info(candidate);
      if (info.isFile())
      {
        myManualPath = info.absoluteFilePath();
        break;
      }
    }
  }
  if (!myManualPath.isEmpty())
    addAction(tr("Koravex &User's Guide"), this, &FWEMenuHelp::manualSelected,
              QKeySequence(Qt::Key_F1));
  myDocumentLibraryAddress = QString::fromLatin1(DOCUMENT_LIBRARY_ADDRESS);
  addAction(tr("&Document Library (online)"), this, &FWEMenuHelp::brennicDocumentLibrarySelected);
  QAction *whatsThis = QWhatsThis::createAction(this);
  addAction(whatsThis);
  addAction(tr("&Open Output Log Folder"), this, &FWEMenuHelp::openOutputLogFolderSelected);
  addSeparator();
  addAction(tr("&About %1...").arg(KxQEnv::getIt()->appName()), this,
            &FWEMenuHelp::aboutAppSelected);
}

FWEMenuHelp::~FWEMenuHelp() = default;

bool FWEMenuHelp::openUrl(const QString &url, bool isLocal)
{
  if (url.isEmpty())
    return false;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const bool isOpened = QDesktopServices::openUrl(isLocal ? QUrl::fromLocalFile(url) : QUrl(url));
  QApplication::restoreOverrideCursor();
  return isOpened;
}

void FWEMenuHelp::warn(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::Ok,
                  FWEMainWindow::existingIt());
  KxQ::showAsPlainText(&box);
  box.setObjectName(QStringLiteral("HelpOpenErrorBox"));
  box.exec();
}

void FWEMenuHelp::manualSelected()
{
  if (!openUrl(myManualPath, true))
    warn(tr("An error occurred when trying to open the Koravex User's Guide."));
}

void FWEMenuHelp::brennicDocumentLibrarySelected()
{
  if (!openUrl(myDocumentLibraryAddress, false))
    warn(tr("An error occurred when trying to open the Document Library."));
}

QString FWEMenuHelp::outputLogFolder()
{
  KxQLogUserPrefs *prefs = KxQEnv::getIt()->logUserPrefs(false, true);
  if (!KXQ_ASSERT_TEXT(prefs != NULL, "logUserPrefs != NULL", MENU_HELP_UNIT))
    return QString();
  QString path = prefs->getFileName();
  if (prefs->getType() == KxLog::File)
    path = KxQ::expandTempPath(path);
  return KxQ::pathDirName(path);
}

void FWEMenuHelp::openOutputLogFolderSelected()
{
  KxQLogUserPrefs *prefs = KxQEnv::getIt()->logUserPrefs(false, true);
  if (!KXQ_ASSERT_TEXT(prefs != NULL, "logUserPrefs != NULL", MENU_HELP_UNIT))
    return;
  const QString folder = outputLogFolder();
  if (!openUrl(folder, true))
    warn(tr("An error occurred when trying to open the Output Log Folder:%1").arg(folder));
}

void FWEMenuHelp::aboutAppSelected()
{
  if (myAboutDialog.isNull())
    myAboutDialog =
        new FWEHelpAboutDialog(tr("About %1").arg(KxQEnv::getIt()->appName()), parentWidget());
  myAboutDialog->show();
  myAboutDialog->raise();
}

void FWEMenuHelp::handleThrowException()
{
  qWarning("FWEMenuHelp::handleThrowException() not implemented in release mode");
}

void FWEMenuHelp::kxqArgTreeSelected()
{
  auto *dialog = new FWEDevTreeViewDialog(FWEMainWindow::existingIt());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->buildContents();
  dialog->show();
}
