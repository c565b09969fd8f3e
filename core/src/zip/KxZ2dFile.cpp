#include "zip/KxZ2dFile.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "base/KxLog.h"
#include "base/KxTime.h"
#include "base/KxUtil.h"
#include "config/KxArgumentBuilder.h"
#include "config/KxFileParser.h"
#include "platform/KxPrivateTempDir.h"

namespace
{

const char *MANIFEST_NAME = "z2dManifest.txt";

std::string scratchDirOf(const char *dir)
{
  std::string out = dir != nullptr ? dir : "";
  if (!out.empty())
  {
    KxUtil::fixSlashes(out);
    KxUtil::appendSlash(out);
  }
  return out;
}

} // namespace

KxZ2dFile::KxZ2dFile(const char *fileName, const char *scratchDirectory)
    : KxZipFile(fileName), myScratchDir(scratchDirOf(scratchDirectory)),
      myHandleSuffixesCB(this, &KxZ2dFile::handleSuffixes)
{
}

KxZ2dFile::KxZ2dFile(const char *fileName, const std::vector<std::string> &suffixes,
                     const char *scratchDirectory)
    : KxZipFile(fileName), mySuffixes(suffixes), myScratchDir(scratchDirOf(scratchDirectory)),
      myHandleSuffixesCB(this, &KxZ2dFile::handleSuffixes)
{
}

KxZ2dFile::~KxZ2dFile() {}

void KxZ2dFile::close()
{
  KxZipFile::close();
}

bool KxZ2dFile::isReservedMember(const char *memberName)
{
  if (KxUtil::isStrEmpty(memberName))
    return false;
  return KxUtil::compareNoCase(memberName, MANIFEST_NAME) == 0;
}

int KxZ2dFile::getSuffixCount() const
{
  return (int)mySuffixes.size();
}

const char *KxZ2dFile::getSuffix(int index) const
{
  if (index < 0 || index >= (int)mySuffixes.size())
    return nullptr;
  return mySuffixes[index].c_str();
}

std::string KxZ2dFile::getManifestFileName() const
{
  return MANIFEST_NAME;
}

std::string KxZ2dFile::getOriginalScanFileName(int index)
{
  return joinFileName(appendSuffix("OriginalScan", index).c_str(), ".2d");
}

std::string KxZ2dFile::getCorrectedScanFileName(int index)
{
  return joinFileName(appendSuffix("CorrectedScan", index).c_str(), ".c2d");
}

std::string KxZ2dFile::getOriginalMapFileName(int index)
{
  return joinFileName(appendSuffix("OriginalMap", index).c_str(), ".map");
}

std::string KxZ2dFile::getMapFileName(int index)
{
  return joinFileName(appendSuffix("Map", index).c_str(), ".map");
}

std::string KxZ2dFile::getOriginalConfigFileName() const
{
  return "OriginalKestrixConfig.txt";
}

std::string KxZ2dFile::getConfigFileName() const
{
  return "KestrixConfig.txt";
}

std::string KxZ2dFile::getScannerSettingsFileName() const
{
  return "ScannerSettings.ini";
}

std::string KxZ2dFile::appendSuffix(const char *base, int index)
{
  if (KxUtil::isStrEmpty(base))
    return std::string();
  std::string out = base;
  if (mySuffixes.empty() || index < 0)
    return out;
  if (index >= (int)mySuffixes.size())
  {
    KxLog::log(KxLog::Normal, "KxZ2dFile::appendSuffix() for %s index %i invalid, max %i", base,
               index, (int)mySuffixes.size());
    return out;
  }
  return out + mySuffixes[index];
}

std::string KxZ2dFile::joinFileName(const char *base, const char *extension) const
{
  if (KxUtil::isStrEmpty(base))
    return std::string();
  if (KxUtil::isStrEmpty(extension))
    return base;
  return std::string(base) + extension;
}

bool KxZ2dFile::handleSuffixes(KxArgumentBuilder *arguments)
{
  if (arguments == nullptr)
    return false;
  if (arguments->getArgc() == 0)
    return true;
  mySuffixes.clear();
  bool ok = false;
  int count = arguments->getArgInt(0, &ok);
  if (!ok)
    return false;
  for (int i = 1; i <= count && (size_t)i < arguments->getArgc(); ++i)
  {
    const char *suffix = arguments->getArg((size_t)i);
    if (KxUtil::isStrEmpty(suffix))
      return false;
    mySuffixes.push_back(suffix);
  }
  return true;
}

std::string KxZ2dFile::scratchDirectoryInUse() const
{
  if (!myScratchDir.empty())
    return myScratchDir;
  return KxPrivateTempDir::path();
}

bool KxZ2dFile::open(int mode)
{
  if (!KxZipFile::open(mode))
    return false;
  // A bundle whose manifest cannot be handled is not left open.
  if (openManifest(mode))
    return true;
  abandon();
  return false;
}

bool KxZ2dFile::openManifest(int mode)
{
  std::string manifest = getManifestFileName();
  if (manifest.empty())
  {
    KxLog::log(KxLog::Normal, "KxZ2dFile::open() %s error, empty manifest name",
               myFileName.c_str());
    return false;
  }
  char baseName[512];
  if (!KxUtil::getFileName(myFileName.c_str(), baseName, sizeof(baseName)))
    return false;
  KxTime now;
  std::string scratchName = std::string(baseName) + "_" + manifest + "." +
                            std::to_string(::getpid()) + "_" + std::to_string(now.getSec()) + "." +
                            std::to_string(now.getMSec()) + ".txt";
  std::string scratchDir = scratchDirectoryInUse();
  std::string scratchPath = scratchDir + scratchName;
  if (mode == 1)
    return readManifest(manifest, scratchDir, scratchName);
  if (mode == 0)
    return addManifest(manifest, scratchPath);
  return true;
}

bool KxZ2dFile::readManifest(const std::string &manifest, const std::string &scratchDir,
                             const std::string &scratchName)
{
  std::string scratchPath = scratchDir + scratchName;
  if (!contains(manifest.c_str()))
  {
    KxLog::log(KxLog::Verbose, "KxZ2dFile::open() %s, no manifest %s in %s%s", myFileName.c_str(),
               manifest.c_str(), scratchDir.c_str(), scratchName.c_str());
    return true;
  }
  // The scratch file is made first, exclusively, so the extraction writes
  // only into a file of our own. A bundle that was added to holds one
  // manifest per opening for zipping: the last one is current.
  if (scratchDir.empty() || !KxPrivateTempDir::createExclusive(scratchPath) ||
      !locateLast(manifest.c_str()) ||
      !extractCurrentInto(scratchDir, true, scratchName.c_str(), nullptr))
  {
    KxLog::log(KxLog::Normal, "KxZ2dFile::open() %s error, extracting manifest file %s",
               myFileName.c_str(), scratchPath.c_str());
    ::unlink(scratchPath.c_str());
    return false;
  }
  KxFileParser parser(nullptr, false);
  parser.addHandler("Suffixes:", &myHandleSuffixesCB);
  bool result = parser.parseFile(scratchPath.c_str(), true);
  if (result)
    KxLog::log(KxLog::Normal,
               "KxZ2dFile::open() %s success with manifest "
               "file %s",
               myFileName.c_str(), scratchPath.c_str());
  else
    KxLog::log(KxLog::Normal, "KxZ2dFile::open() %s error, parsing manifest file %s",
               myFileName.c_str(), scratchPath.c_str());
  ::unlink(scratchPath.c_str());
  return result;
}

bool KxZ2dFile::addManifest(const std::string &manifest, const std::string &scratchPath)
{
  FILE *file = nullptr;
  if (!scratchDirectoryInUse().empty() && KxPrivateTempDir::createExclusive(scratchPath))
    file = KxUtil::fopen(scratchPath.c_str(), "wt", true);
  if (file == nullptr)
  {
    KxLog::log(KxLog::Normal, "KxZ2dFile::open() %s error, cannot create manifest file %s",
               myFileName.c_str(), scratchPath.c_str());
    ::unlink(scratchPath.c_str());
    return false;
  }
  std::string list;
  for (const std::string &suffix : mySuffixes)
    list += " " + suffix;
  bool written = fprintf(file, "Suffixes: %i %s\n", (int)mySuffixes.size(), list.c_str()) > 0;
  written = (fclose(file) == 0) && written;
  bool added =
      written && addFileWithPassword(manifest.c_str(), false, scratchPath.c_str(), nullptr, 0);
  ::unlink(scratchPath.c_str());
  if (!added)
  {
    KxLog::log(KxLog::Normal, "KxZ2dFile::open() %s error, cannot add manifest file %s",
               myFileName.c_str(), scratchPath.c_str());
    return false;
  }
  return true;
}
