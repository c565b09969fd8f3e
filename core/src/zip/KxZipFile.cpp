#include "zip/KxZipFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "platform/KxAtomicFile.h"
#include "KxZipLayout.h"

namespace
{

const size_t EXTRACT_BLOCK = 8192;
const size_t ADD_BLOCK = 16384;

unzFile uz(void *handle)
{
  return static_cast<unzFile>(handle);
}
zipFile zp(void *handle)
{
  return static_cast<zipFile>(handle);
}

// Moves to the member after index i, unless i is the last of count; false
// (and logged) when the archive cannot go on.
bool stepToNextMember(void *handle, uLong i, uLong count, const std::string &fileName)
{
  if (i + 1 >= count)
    return true;
  int err = unzGoToNextFile(uz(handle));
  if (err == UNZ_OK)
    return true;
  KxLog::log(KxLog::Normal,
             "Cannot go to next member info at %i (error %i) in zip "
             "file %s",
             (int)i, err, fileName.c_str());
  return false;
}

// Member names written on other systems may use '\\' between levels.
std::string toLocalName(const std::string &name)
{
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string joinPath(const std::string &base, const std::string &name)
{
  if (base.empty() || (!name.empty() && name[0] == '/'))
    return name;
  if (base.back() == '/')
    return base + name;
  return base + "/" + name;
}

std::string parentOf(const std::string &path)
{
  size_t pos = path.find_last_of('/');
  if (pos == std::string::npos)
    return std::string();
  if (pos == 0)
    return "/";
  return path.substr(0, pos);
}

bool isDirectory(const std::string &path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether base (the current directory when empty) can be extracted into;
// logged when not.
bool isExtractBase(const std::string &base, const std::string &fileName)
{
  if (base.empty() || isDirectory(base))
    return true;
  KxLog::log(KxLog::Normal, "Cannot change to dir %s to extract all files from zip file %s",
             base.c_str(), fileName.c_str());
  return false;
}

// The levels of a relative path; empty and "." levels are dropped.
std::vector<std::string> levelsOf(const std::string &path)
{
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= path.size())
  {
    size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    std::string level = path.substr(start, end - start);
    if (!level.empty() && level != ".")
      levels.push_back(level);
    start = end + 1;
  }
  return levels;
}

// Creates path and its parents; true when it is a directory afterwards.
bool ensureDirectory(const std::string &path)
{
  if (path.empty() || isDirectory(path))
    return true;
  KxZipFile::createDirectory(path.c_str(), true);
  return isDirectory(path);
}

unsigned long dosDateTimeOf(time_t t)
{
  struct tm lt;
  if (localtime_r(&t, &lt) == nullptr)
    return 0;
  int year = lt.tm_year + 1900;
  if (year < 1980)
    return (1UL << 21) | (1UL << 16); // 1980-01-01 00:00
  unsigned long date = ((unsigned long)(year - 1980) << 9) | ((unsigned long)(lt.tm_mon + 1) << 5) |
                       (unsigned long)lt.tm_mday;
  unsigned long tim = ((unsigned long)lt.tm_hour << 11) | ((unsigned long)lt.tm_min << 5) |
                      ((unsigned long)lt.tm_sec / 2);
  return (date << 16) | tim;
}

// Keys of the traditional zip encryption (a member flagged with bit 0).
struct ZipCryptoKeys
{
  unsigned long k[3] = {0x12345678UL, 0x23456789UL, 0x34567890UL};

  explicit ZipCryptoKeys(const char *password)
  {
    for (const char *p = password; p != nullptr && *p != '\0'; ++p)
      update((unsigned char)*p);
  }
  void update(unsigned char c)
  {
    const z_crc_t *table = get_crc_table();
    k[0] = table[(k[0] ^ c) & 0xFF] ^ (k[0] >> 8);
    k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813UL + 1) & 0xFFFFFFFFUL;
    unsigned char shift = (unsigned char)(k[1] >> 24);
    k[2] = table[(k[2] ^ shift) & 0xFF] ^ (k[2] >> 8);
  }
  unsigned char stream()
  {
    unsigned long temp = (k[2] | 2) & 0xFFFF;
    return (unsigned char)(((temp * (temp ^ 1)) >> 8) & 0xFF);
  }
  unsigned char decrypt(unsigned char c)
  {
    unsigned char plain = c ^ stream();
    update(plain);
    return plain;
  }
  unsigned char encrypt(unsigned char c)
  {
    unsigned char t = stream();
    update(c);
    return c ^ t;
  }
};

// Reads the current member's data: through minizip, or, for a member
// encrypted with a password, from its raw bytes decrypted here (the
// traditional zip encryption) and inflated, with the CRC checked at close.
class MemberReader
{
public:
  MemberReader(unzFile uf, const unz_file_info &info) : myUf(uf), myInfo(info)
  {
    memset(&myStream, 0, sizeof(myStream));
  }
  ~MemberReader()
  {
    if (myInflating)
      inflateEnd(&myStream);
  }

  int open(const char *password)
  {
    bool encrypted = (myInfo.flag & 1) != 0;
    if (!encrypted || KxUtil::isStrEmpty(password))
      return unzOpenCurrentFilePassword(myUf, nullptr);
    myDecrypting = true;
    int level = 0;
    int err = unzOpenCurrentFile3(myUf, &myMethod, &level, 1, nullptr);
    if (err != UNZ_OK)
      return err;
    myOpen = true;
    if (myMethod != 0 && myMethod != Z_DEFLATED)
      return UNZ_BADZIPFILE;
    myKeys = ZipCryptoKeys(password);
    unsigned char header[12];
    if (unzReadCurrentFile(myUf, header, sizeof(header)) != (int)sizeof(header))
      return UNZ_BADZIPFILE;
    for (unsigned char &c : header)
      c = myKeys.decrypt(c);
    unsigned char check = (myInfo.flag & 8) != 0 ? (unsigned char)((myInfo.dosDate >> 8) & 0xFF)
                                                 : (unsigned char)((myInfo.crc >> 24) & 0xFF);
    if (header[11] != check)
      return UNZ_BADPASSWORD;
    if (myMethod == Z_DEFLATED)
    {
      if (inflateInit2(&myStream, -MAX_WBITS) != Z_OK)
        return UNZ_INTERNALERROR;
      myInflating = true;
    }
    myCrc = crc32(0L, Z_NULL, 0);
    return UNZ_OK;
  }

  // Bytes read into buf, 0 at the end, negative on error.
  int read(char *buf, unsigned size)
  {
    if (!myDecrypting)
    {
      int got = unzReadCurrentFile(myUf, buf, size);
      if (got > 0)
        myTotal += (uLong)got;
      return got;
    }
    uLong left = myInfo.uncompressed_size - myTotal;
    if (left == 0 || myEnded)
      return 0;
    if (size > left)
      size = (unsigned)left; // never more than the member says it holds
    int produced = 0;
    if (myMethod == 0)
    {
      int got = unzReadCurrentFile(myUf, buf, size);
      if (got <= 0)
        return got < 0 ? got : UNZ_BADZIPFILE; // data ends too early
      for (int i = 0; i < got; ++i)
        buf[i] = (char)myKeys.decrypt((unsigned char)buf[i]);
      produced = got;
    }
    else
    {
      myStream.next_out = reinterpret_cast<Bytef *>(buf);
      myStream.avail_out = size;
      while (myStream.avail_out > 0)
      {
        if (myStream.avail_in == 0)
        {
          int got = unzReadCurrentFile(myUf, myIn, sizeof(myIn));
          if (got < 0)
            return got;
          if (got == 0)
            return UNZ_BADZIPFILE;
          for (int i = 0; i < got; ++i)
            myIn[i] = myKeys.decrypt(myIn[i]);
          myStream.next_in = myIn;
          myStream.avail_in = (uInt)got;
        }
        int zerr = inflate(&myStream, Z_SYNC_FLUSH);
        if (zerr == Z_STREAM_END)
        {
          myEnded = true;
          break;
        }
        if (zerr != Z_OK)
          return Z_DATA_ERROR;
      }
      produced = (int)(size - myStream.avail_out);
    }
    myCrc = crc32(myCrc, reinterpret_cast<const Bytef *>(buf), (uInt)produced);
    myTotal += (uLong)produced;
    return produced;
  }

  int close()
  {
    int err = unzCloseCurrentFile(myUf);
    // minizip checks the CRC only when the whole member was read: data that
    // ends early is an error as well.
    if (err == UNZ_OK &&
        (myTotal != myInfo.uncompressed_size || (myDecrypting && myCrc != myInfo.crc)))
      err = UNZ_CRCERROR;
    return err;
  }

  // Closes a member that open() left half open.
  void abandon()
  {
    if (!myDecrypting || myOpen)
      unzCloseCurrentFile(myUf);
  }

private:
  static const int UNZ_BADPASSWORD = -110;

  unzFile myUf;
  unz_file_info myInfo;
  bool myDecrypting = false;
  bool myOpen = false;
  bool myInflating = false;
  bool myEnded = false;
  int myMethod = 0;
  ZipCryptoKeys myKeys{nullptr};
  z_stream myStream;
  unsigned char myIn[8192];
  uLong myCrc = 0;
  uLong myTotal = 0;
};

// Writes one member's data through minizip; with a password, the data is
// compressed and encrypted here and handed over raw.
class MemberWriter
{
public:
  explicit MemberWriter(zipFile zf) : myZf(zf) { memset(&myStream, 0, sizeof(myStream)); }
  ~MemberWriter()
  {
    if (myDeflating)
      deflateEnd(&myStream);
  }

  int open(const char *name, const zip_fileinfo *zi, int method, int level, const char *password,
           unsigned long crc)
  {
    myEncrypting = !KxUtil::isStrEmpty(password);
    if (!myEncrypting)
      return zipOpenNewFileInZip4(myZf, name, zi, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                  -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 36,
                                  2048);
    myCrc = crc;
    int err = zipOpenNewFileInZip4(myZf, name, zi, nullptr, 0, nullptr, 0, nullptr, method, level,
                                   1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 36,
                                   2048 | 1);
    if (err != ZIP_OK)
      return err;
    if (method == Z_DEFLATED)
    {
      if (deflateInit2(&myStream, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                       Z_DEFAULT_STRATEGY) != Z_OK)
        return ZIP_INTERNALERROR;
      myDeflating = true;
    }
    myKeys = ZipCryptoKeys(password);
    std::random_device rd;
    unsigned char header[12];
    for (int i = 0; i < 10; ++i)
      header[i] = (unsigned char)(rd() & 0xFF);
    header[10] = (unsigned char)((crc >> 16) & 0xFF);
    header[11] = (unsigned char)((crc >> 24) & 0xFF);
    return writeEncrypted(header, sizeof(header));
  }

  int write(const char *data, unsigned size)
  {
    if (!myEncrypting)
      return zipWriteInFileInZip(myZf, data, size);
    myTotal += size;
    if (!myDeflating)
    {
      std::vector<unsigned char> copy(data, data + size);
      return writeEncrypted(copy.data(), size);
    }
    myStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    myStream.avail_in = size;
    return pump(Z_NO_FLUSH);
  }

  int close(bool complete)
  {
    if (!myEncrypting)
      return zipCloseFileInZip(myZf);
    int err = ZIP_OK;
    if (complete && myDeflating)
      err = pump(Z_FINISH);
    int closeErr = zipCloseFileInZipRaw(myZf, myTotal, myCrc);
    return err != ZIP_OK ? err : closeErr;
  }

private:
  int writeEncrypted(unsigned char *data, unsigned size)
  {
    for (unsigned i = 0; i < size; ++i)
      data[i] = myKeys.encrypt(data[i]);
    return size == 0 ? ZIP_OK : zipWriteInFileInZip(myZf, data, size);
  }
  int pump(int flush)
  {
    for (;;)
    {
      myStream.next_out = myOut;
      myStream.avail_out = sizeof(myOut);
      int zerr = deflate(&myStream, flush);
      if (zerr == Z_STREAM_ERROR)
        return ZIP_INTERNALERROR;
      unsigned have = (unsigned)(sizeof(myOut) - myStream.avail_out);
      int err = writeEncrypted(myOut, have);
      if (err != ZIP_OK)
        return err;
      if (flush == Z_FINISH ? zerr == Z_STREAM_END
                            : (myStream.avail_in == 0 && myStream.avail_out != 0))
        return ZIP_OK;
    }
  }

  zipFile myZf;
  bool myEncrypting = false;
  bool myDeflating = false;
  ZipCryptoKeys myKeys{nullptr};
  z_stream myStream;
  unsigned char myOut[16384];
  unsigned long myCrc = 0;
  uLong myTotal = 0;
};

} // namespace

KxZipFile::KxZipFile(const char *fileName)
    : myFileName(fileName != nullptr ? fileName : ""), myIsOpen(false), myUnzipHandle(nullptr),
      myZipHandle(nullptr), myCompressionLevel(1)
{
}

KxZipFile::~KxZipFile() {}

const char *KxZipFile::getFileName() const
{
  return myFileName.c_str();
}

bool KxZipFile::isSafeMemberName(const char *name)
{
  if (KxUtil::isStrEmpty(name))
    return false;
  std::string local = toLocalName(name);
  if (local[0] == '/')
    return false;
  size_t start = 0;
  while (start <= local.size())
  {
    size_t end = local.find('/', start);
    if (end == std::string::npos)
      end = local.size();
    if (local.compare(start, end - start, "..") == 0 && end - start == 2)
      return false;
    start = end + 1;
  }
  return true;
}

bool KxZipFile::open(int mode)
{
  if (myIsOpen)
  {
    KxLog::log(KxLog::Normal, "Zip file %s is already open", myFileName.c_str());
    return true;
  }
  if (myFileName.empty())
  {
    KxLog::log(KxLog::Normal, "Cannot open zip file with null name");
    return false;
  }
  if (mode == 1)
  {
    // The library walks lengths it is given, however far they reach: the
    // archive's directory is checked first.
    int fd = ::open(myFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      return false;
    KxZipLayout::Summary summary;
    std::string why;
    const bool sound = KxZipLayout::check(fd, &summary, &why);
    ::close(fd);
    if (!sound)
    {
      KxLog::log(KxLog::Normal, "Zip file %s is damaged (%s), not opened", myFileName.c_str(),
                 why.c_str());
      return false;
    }
    myUnpackLimit = std::max(UNPACK_FLOOR, summary.archiveSize * UNPACK_RATIO);
    myDeclaredSize = summary.declaredSize;
    myUnpacked = 0;
    unzFile handle = unzOpen(myFileName.c_str());
    if (handle == nullptr)
      return false;
    myUnzipHandle = handle;
    myIsOpen = true;
    KxLog::log(KxLog::Normal, "Opened zip file %s for unzipping", myFileName.c_str());
    return true;
  }
  if (mode == 0)
  {
    // What is added goes into a copy that replaces the archive at close.
    struct stat st;
    bool existing = ::stat(myFileName.c_str(), &st) == 0;
    mySaving.reset(new KxAtomicFile(myFileName));
    mySaving->setAppend(existing);
    if (!mySaving->open())
    {
      KxLog::log(KxLog::Normal, "Cannot open zip file %s for zipping (%s)", myFileName.c_str(),
                 mySaving->getErrorText().c_str());
      mySaving.reset();
      return false;
    }
    const char *copy = mySaving->getTempPath().c_str();
    // An existing archive that cannot be opened for adding is kept as it
    // is: replacing it would lose its members.
    zipFile handle = zipOpen(copy, existing ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (handle == nullptr)
    {
      if (existing)
        KxLog::log(KxLog::Normal, "Cannot open existing zip file %s for adding",
                   myFileName.c_str());
      mySaving.reset();
      return false;
    }
    myZipHandle = handle;
    myIsOpen = true;
    KxLog::log(KxLog::Normal, "Opened zip file %s for zipping", myFileName.c_str());
    return true;
  }
  return myIsOpen;
}

void KxZipFile::close()
{
  if (!myIsOpen)
  {
    KxLog::log(KxLog::Normal, "Cannot close zip file %s not open", myFileName.c_str());
    return;
  }
  if (myUnzipHandle != nullptr)
    unzClose(uz(myUnzipHandle));
  if (myZipHandle != nullptr)
  {
    bool closed = zipClose(zp(myZipHandle), nullptr) == ZIP_OK;
    if (!closed || !mySaving->commit())
    {
      KxLog::log(KxLog::Normal, "Error closing zip file %s", myFileName.c_str());
      if (closed)
        KxLog::log(KxLog::Normal, "Zip file %s not saved: %s", myFileName.c_str(),
                   mySaving->getErrorText().c_str());
    }
  }
  mySaving.reset();
  myUnzipHandle = nullptr;
  myZipHandle = nullptr;
  myIsOpen = false;
}

void KxZipFile::abandon()
{
  if (myUnzipHandle != nullptr)
    unzClose(uz(myUnzipHandle));
  if (myZipHandle != nullptr)
    zipClose(zp(myZipHandle), nullptr);
  // The copy goes unsaved; the archive stays as it was.
  mySaving.reset();
  myUnzipHandle = nullptr;
  myZipHandle = nullptr;
  myIsOpen = false;
}

bool KxZipFile::exists()
{
  return KxUtil::fileExists(myFileName.c_str());
}

// Reads the current member's information and its whole name.
bool KxZipFile::readCurrentName(std::string *name, void *infoOut)
{
  unz_file_info info;
  int err = unzGetCurrentFileInfo(uz(myUnzipHandle), &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (err != UNZ_OK)
    return false;
  std::vector<char> buf(info.size_filename + 1, '\0');
  err = unzGetCurrentFileInfo(uz(myUnzipHandle), &info, buf.data(), (uLong)buf.size(), nullptr, 0,
                              nullptr, 0);
  if (err != UNZ_OK)
    return false;
  name->assign(buf.data());
  if (infoOut != nullptr)
    memcpy(infoOut, &info, sizeof(info));
  return true;
}

bool KxZipFile::contains(const char *memberName)
{
  if (KxUtil::isStrEmpty(memberName))
  {
    KxLog::log(KxLog::Normal,
               "KxZipFile::contains() Cannot check empty member name in zip "
               "file %s",
               myFileName.c_str());
    return false;
  }
  if (!myIsOpen || myUnzipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxZipFile::contains() Cannot check member of unopened zip "
               "file %s",
               myFileName.c_str());
    return false;
  }
  unz_global_info global;
  if (unzGetGlobalInfo(uz(myUnzipHandle), &global) != UNZ_OK)
  {
    KxLog::log(KxLog::Normal,
               "KxZipFile::contains() Cannot get global info for member list "
               "in zip file %s",
               myFileName.c_str());
    return false;
  }
  if (global.number_entry == 0 || unzGoToFirstFile(uz(myUnzipHandle)) != UNZ_OK)
    return false;
  for (uLong i = 0; i < global.number_entry; ++i)
  {
    std::string name;
    if (!readCurrentName(&name, nullptr))
    {
      KxLog::log(KxLog::Normal,
                 "KxZipFile::contains() Cannot get member list info at %i "
                 "(error %i) in zip file %s",
                 (int)i, UNZ_BADZIPFILE, myFileName.c_str());
      return false;
    }
    if (KxUtil::compareNoCase(name.c_str(), memberName) == 0)
    {
      KxLog::log(KxLog::Normal, "KxZipFile::contains() Found member %s in zip file %s", memberName,
                 myFileName.c_str());
      return true;
    }
    if (!stepToNextMember(myUnzipHandle, i, global.number_entry, myFileName))
      return false;
  }
  return false;
}

bool KxZipFile::getMemberList(std::list<KxZipMemberInfo> *list)
{
  if (!myIsOpen || myUnzipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot get member list of unopened zip file %s", myFileName.c_str());
    return false;
  }
  if (list != nullptr)
    list->clear();
  unz_global_info global;
  if (unzGetGlobalInfo(uz(myUnzipHandle), &global) != UNZ_OK)
  {
    KxLog::log(KxLog::Normal, "Cannot get global info for member list in zip file %s",
               myFileName.c_str());
    return false;
  }
  if (global.number_entry == 0)
    return true;
  int err = unzGoToFirstFile(uz(myUnzipHandle));
  for (uLong i = 0; i < global.number_entry; ++i)
  {
    unz_file_info info;
    std::string name;
    if (err != UNZ_OK || !readCurrentName(&name, &info))
    {
      KxLog::log(KxLog::Normal, "Cannot get member list info at %i (error %i) in zip file %s",
                 (int)i, err != UNZ_OK ? err : UNZ_BADZIPFILE, myFileName.c_str());
      return false;
    }
    if (list != nullptr)
    {
      KxZipMemberInfo member;
      member.name = name;
      memset(&member.date, 0, sizeof(member.date));
      member.date.tm_sec = (int)info.tmu_date.tm_sec;
      member.date.tm_min = (int)info.tmu_date.tm_min;
      member.date.tm_hour = (int)info.tmu_date.tm_hour;
      member.date.tm_mday = (int)info.tmu_date.tm_mday;
      member.date.tm_mon = (int)info.tmu_date.tm_mon;
      int year = (int)info.tmu_date.tm_year;
      member.date.tm_year = year > 1900 ? year - 1900 : year;
      member.date.tm_wday = 0;
      member.date.tm_yday = 0;
      member.date.tm_isdst = -1;
      member.compressedSize = info.compressed_size;
      member.uncompressedSize = info.uncompressed_size;
      member.compressionMethod = info.compression_method;
      list->push_back(member);
    }
    if (!stepToNextMember(myUnzipHandle, i, global.number_entry, myFileName))
      return false;
  }
  return true;
}

bool KxZipFile::extractCurrentFile(const char * /*directory*/, bool overwrite,
                                   const char *outputFileName, const char *password)
{
  return extractCurrentInto(std::string(), overwrite, outputFileName, password);
}

// Extracts the current member below baseDir (the current directory when
// empty). The member name never leads outside baseDir.
bool KxZipFile::extractCurrentInto(const std::string &baseDir, bool overwrite,
                                   const char *outputFileName, const char *password)
{
  if (!myIsOpen || myUnzipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot extract current file of unopened zip file %s",
               myFileName.c_str());
    return false;
  }
  unz_file_info info;
  std::string memberName;
  if (!readCurrentName(&memberName, &info))
  {
    KxLog::log(KxLog::Normal, "Cannot get extract file info (error %i) in zip file %s",
               UNZ_BADZIPFILE, myFileName.c_str());
    return false;
  }
  if (!isSafeMemberName(memberName.c_str()))
  {
    KxLog::log(KxLog::Normal,
               "Refusing to extract member %s with an absolute or parent "
               "directory name from %s",
               memberName.c_str(), myFileName.c_str());
    return false;
  }
  std::string localName = toLocalName(memberName);
  if (localName.back() == '/')
  {
    std::string dir = localName.substr(0, localName.size() - 1);
    KxLog::log(KxLog::Normal, "Creating directory %s in extract current file from %s", dir.c_str(),
               myFileName.c_str());
    std::string none;
    int dirFd = openMemberFolder(baseDir, localName, false, memberName, &none);
    if (dirFd < 0)
      return false;
    ::close(dirFd);
    return true;
  }

  if (!mayUnpack(info.uncompressed_size, memberName.c_str()))
    return false;
  MemberReader reader(uz(myUnzipHandle), info);
  int err = reader.open(password);
  if (err != UNZ_OK)
  {
    reader.abandon();
    KxLog::log(KxLog::Normal,
               "Error (%i) opening current file %s to extract "
               "from %s",
               err, memberName.c_str(), myFileName.c_str());
    return false;
  }
  bool trusted = !KxUtil::isStrEmpty(outputFileName);
  std::string relative = trusted ? std::string(outputFileName) : localName;
  std::string target = joinPath(baseDir, relative);
  std::string leaf;
  int dirFd = openMemberFolder(baseDir, relative, trusted, memberName, &leaf);
  if (dirFd < 0)
  {
    reader.abandon();
    return false;
  }
  struct Closer
  {
    int fd;
    ~Closer() { ::close(fd); }
  } closeFolder{dirFd};

  struct stat st;
  if (::fstatat(dirFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !overwrite)
  {
    KxLog::log(KxLog::Normal, "File %s already exists and cannot be extracted from %s",
               target.c_str(), myFileName.c_str());
    reader.abandon();
    return false;
  }
  // A link in the way is replaced, never written through; an existing file
  // is replaced only once the member was read whole and checked.
  KxAtomicFile out(dirFd, leaf, KxAtomicFile::REPLACE_LINK);
  if (!out.open())
  {
    KxLog::log(KxLog::Normal, "Cannot open file %s to extract from %s", memberName.c_str(),
               myFileName.c_str());
    reader.abandon();
    return false;
  }

  std::unique_ptr<char[]> buf(new (std::nothrow) char[EXTRACT_BLOCK]);
  if (!buf)
  {
    KxLog::log(KxLog::Normal, "Error allocating memory to extract file from zip file %s",
               myFileName.c_str());
    reader.abandon();
    return false;
  }
  bool complete = true;
  for (;;)
  {
    int got = reader.read(buf.get(), (unsigned)EXTRACT_BLOCK);
    if (got < 0)
    {
      KxLog::log(KxLog::Normal, "Error (%i) reading %s from %s", got, memberName.c_str(),
                 myFileName.c_str());
      complete = false;
      break;
    }
    if (got == 0)
      break;
    // The member may hold more than it declares.
    if (!mayUnpack((uint64_t)got, memberName.c_str()))
    {
      complete = false;
      break;
    }
    myUnpacked += (uint64_t)got;
    if (!out.write(buf.get(), (size_t)got))
    {
      KxLog::log(KxLog::Normal, "Error writing extracted file %s", target.c_str());
      complete = false;
      break;
    }
  }
  err = reader.close();
  if (err != UNZ_OK)
  {
    // A CRC mismatch means the data read is not the member's data.
    KxLog::log(KxLog::Normal, "Error (%i) closing %s after extracting from %s", err,
               memberName.c_str(), myFileName.c_str());
    complete = false;
  }
  if (!complete)
    return false;
  time_t mtime;
  if (dosDateTimeToTime(info.dosDate, &mtime))
    out.setModificationTime(mtime);
  if (!out.commit())
  {
    KxLog::log(KxLog::Normal, "Error writing extracted file %s (%s)", target.c_str(),
               out.getErrorText().c_str());
    return false;
  }
  return true;
}

int KxZipFile::openMemberFolder(const std::string &baseDir, const std::string &relative,
                                bool trusted, const std::string &memberName, std::string *leaf)
{
  if (trusted)
  {
    std::string full = joinPath(baseDir, relative);
    std::string parent = parentOf(full);
    *leaf =
        full.substr(full.find_last_of('/') == std::string::npos ? 0 : full.find_last_of('/') + 1);
    if (!parent.empty())
      ensureDirectory(parent);
    int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      KxLog::log(KxLog::Normal, "Cannot open file %s to extract from %s", memberName.c_str(),
                 myFileName.c_str());
    return fd;
  }
  // A name ending in '/' is a folder itself: every level is made.
  std::vector<std::string> levels = levelsOf(relative);
  bool folderOnly = !relative.empty() && relative.back() == '/';
  if (levels.empty() && !folderOnly)
    return -1;
  leaf->clear();
  if (!folderOnly)
  {
    *leaf = levels.back();
    levels.pop_back();
  }
  int fd = ::open(baseDir.empty() ? "." : baseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string &level : levels)
  {
    if (fd < 0)
      break;
    int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && ::mkdirat(fd, level.c_str(), 0777) == 0)
    {
      KxLog::log(KxLog::Verbose, "Created directory %s", level.c_str());
      next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0)
    {
      struct stat st;
      if (::fstatat(fd, level.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        KxLog::log(KxLog::Normal, "Refusing to extract member %s from %s through the link %s",
                   memberName.c_str(), myFileName.c_str(), level.c_str());
      else
        KxLog::log(KxLog::Normal, "Cannot open file %s to extract from %s", memberName.c_str(),
                   myFileName.c_str());
    }
    ::close(fd);
    fd = next;
  }
  return fd;
}

bool KxZipFile::mayUnpack(uint64_t size, const char *what)
{
  if (size <= myUnpackLimit && myUnpacked <= myUnpackLimit - size)
    return true;
  KxLog::log(KxLog::Terse,
             "Zip file %s refused: %s would unpack to more than %llu bytes, the most this archive "
             "may unpack (%llu times its size, at least %llu MiB)",
             myFileName.c_str(), what, static_cast<unsigned long long>(myUnpackLimit),
             static_cast<unsigned long long>(UNPACK_RATIO),
             static_cast<unsigned long long>(UNPACK_FLOOR / (1024 * 1024)));
  return false;
}

bool KxZipFile::locateLast(const char *memberName)
{
  if (!myIsOpen || myUnzipHandle == nullptr || KxUtil::isStrEmpty(memberName))
    return false;
  bool found = false;
  unz_file_pos pos;
  for (int err = unzGoToFirstFile(uz(myUnzipHandle)); err == UNZ_OK;
       err = unzGoToNextFile(uz(myUnzipHandle)))
  {
    std::string name;
    if (!readCurrentName(&name, nullptr))
      return false;
    if (KxUtil::compareNoCase(name.c_str(), memberName) == 0 &&
        unzGetFilePos(uz(myUnzipHandle), &pos) == UNZ_OK)
      found = true;
  }
  return found && unzGoToFilePos(uz(myUnzipHandle), &pos) == UNZ_OK;
}

bool KxZipFile::extractFile(const char *memberName, const char *directory, bool overwrite,
                            const char *outputFileName, const char *password)
{
  if (!myIsOpen || myUnzipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot extract file from unopened zip file %s", myFileName.c_str());
    return false;
  }
  if (KxUtil::isStrEmpty(memberName) || unzLocateFile(uz(myUnzipHandle), memberName, 2) != UNZ_OK)
  {
    KxLog::log(KxLog::Normal, "Cannot find file %s in zip file %s",
               memberName != nullptr ? memberName : "", myFileName.c_str());
    return false;
  }
  std::string base = directory != nullptr ? directory : "";
  if (!isExtractBase(base, myFileName))
    return false;
  return extractCurrentInto(base, overwrite, outputFileName, password);
}

bool KxZipFile::extractAll(const char *directory, bool overwrite, const char *password)
{
  if (!myIsOpen || myUnzipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot extract all files from unopened zip file %s",
               myFileName.c_str());
    return false;
  }
  unz_global_info global;
  if (unzGetGlobalInfo(uz(myUnzipHandle), &global) != UNZ_OK)
  {
    KxLog::log(KxLog::Normal, "Cannot get global info to extract all files from zip file %s",
               myFileName.c_str());
    return false;
  }
  std::string base = directory != nullptr ? directory : "";
  if (!isExtractBase(base, myFileName))
    return false;
  if (global.number_entry == 0)
    return true;
  // Refused before the first file is written.
  if (!mayUnpack(myDeclaredSize, "all members"))
    return false;
  if (unzGoToFirstFile(uz(myUnzipHandle)) != UNZ_OK)
  {
    KxLog::log(KxLog::Normal, "Error extracting one of all files from zip file %s",
               myFileName.c_str());
    return false;
  }
  for (uLong i = 0; i < global.number_entry; ++i)
  {
    if (!extractCurrentInto(base, overwrite, nullptr, password))
    {
      KxLog::log(KxLog::Normal, "Error extracting one of all files from zip file %s",
                 myFileName.c_str());
      return false;
    }
    if (i + 1 < global.number_entry && unzGoToNextFile(uz(myUnzipHandle)) != UNZ_OK)
    {
      KxLog::log(KxLog::Normal,
                 "Error going to next file when extracting all from zip file "
                 "%s",
                 myFileName.c_str());
      return false;
    }
  }
  return true;
}

bool KxZipFile::addDirectory(const char *directory, bool recursive, bool flag, const char *password,
                             int value)
{
  return addAllFiles(directory, recursive, flag, password, "", value);
}

bool KxZipFile::addFile(const char *memberName, bool flag, const char *localFileName,
                        const char *password, int value)
{
  if (isReservedMember(memberName))
    return false;
  return addFileWithPassword(memberName, flag, localFileName, password, value);
}

bool KxZipFile::isReservedMember(const char * /*memberName*/)
{
  return false;
}

bool KxZipFile::addFileWithPassword(const char *memberName, bool /*flag*/,
                                    const char *localFileName, const char *password, int /*value*/)
{
  if (KxUtil::isStrEmpty(memberName))
  {
    KxLog::log(KxLog::Normal, "Cannot add empty file name to zip file %s", myFileName.c_str());
    return false;
  }
  std::string fileToRead = KxUtil::isStrEmpty(localFileName) ? memberName : localFileName;
  if (!myIsOpen || myZipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot add file %s to unopened zip file %s", memberName,
               myFileName.c_str());
    return false;
  }
  // A member inside the archive's own directory is stored relative to it.
  std::string stored = memberName;
  std::string archiveDir = parentOf(myFileName);
  if (!archiveDir.empty() && stored.size() > archiveDir.size() &&
      stored.compare(0, archiveDir.size(), archiveDir) == 0)
    stored = stored.substr(archiveDir.size() + (archiveDir == "/" ? 0 : 1));
  if (!isSafeMemberName(stored.c_str()))
  {
    KxLog::log(KxLog::Normal,
               "Cannot add member %s with an absolute or parent directory "
               "name to zip file %s",
               stored.c_str(), myFileName.c_str());
    return false;
  }

  zip_fileinfo zi;
  memset(&zi, 0, sizeof(zi));
  struct stat st;
  if (::stat(fileToRead.c_str(), &st) == 0)
    zi.dosDate = dosDateTimeOf(st.st_mtime);

  bool withPassword = !KxUtil::isStrEmpty(password);
  unsigned long crc = 0;
  if (withPassword)
  {
    std::unique_ptr<char[]> crcBuf(new char[ADD_BLOCK]);
    if (!getFileCrc(fileToRead.c_str(), crcBuf.get(), ADD_BLOCK, &crc))
    {
      KxLog::log(KxLog::Normal,
                 "Cannot get crc of file %s to add with password to zip file "
                 "%s",
                 fileToRead.c_str(), myFileName.c_str());
      return false;
    }
  }
  // The local file is opened before the member, so a file that cannot be
  // read leaves no empty member behind.
  FILE *in = KxUtil::fopen(fileToRead.c_str(), "rb", true);
  if (in == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot open file %s to add to zip file %s", fileToRead.c_str(),
               myFileName.c_str());
    return false;
  }
  int method = myCompressionLevel != 0 ? Z_DEFLATED : 0;
  MemberWriter writer(zp(myZipHandle));
  int err = writer.open(stored.c_str(), &zi, method, myCompressionLevel,
                        withPassword ? password : nullptr, crc);
  if (err != ZIP_OK)
  {
    writer.close(false);
    KxLog::log(KxLog::Normal, "Cannot open member %s to add to zip file %s", stored.c_str(),
               myFileName.c_str());
    fclose(in);
    return false;
  }
  std::unique_ptr<char[]> buf(new char[ADD_BLOCK]);
  bool complete = true;
  for (;;)
  {
    size_t got = fread(buf.get(), 1, ADD_BLOCK, in);
    if (got > 0 && writer.write(buf.get(), (unsigned)got) < 0)
    {
      KxLog::log(KxLog::Normal, "Error writing file %s to zip file %s", fileToRead.c_str(),
                 myFileName.c_str());
      complete = false;
      break;
    }
    if (got < ADD_BLOCK)
    {
      if (!feof(in))
      {
        KxLog::log(KxLog::Normal, "Error reading file %s to add to zip file %s", fileToRead.c_str(),
                   myFileName.c_str());
        complete = false;
      }
      break;
    }
  }
  fclose(in);
  if (!complete)
  {
    writer.close(false);
    return false;
  }
  if (writer.close(true) != ZIP_OK)
  {
    KxLog::log(KxLog::Normal, "Error closing member %s in add to zip file %s", stored.c_str(),
               myFileName.c_str());
    return false;
  }
  return true;
}

bool KxZipFile::addAllFiles(const char *directory, bool recursive, bool flag, const char *password,
                            const char *memberPrefix, int value)
{
  if (!myIsOpen || myZipHandle == nullptr)
  {
    KxLog::log(KxLog::Normal, "Cannot add all files to unopened zip file %s", myFileName.c_str());
    return false;
  }
  if (KxUtil::isStrEmpty(directory))
  {
    KxLog::log(KxLog::Normal, "Cannot add all files from unnamed dir to zip file %s",
               myFileName.c_str());
    return false;
  }
  DIR *dir = ::opendir(directory);
  if (dir == nullptr)
    return false;
  std::vector<std::string> names;
  while (struct dirent *entry = ::readdir(dir))
  {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());

  std::string prefix = memberPrefix != nullptr ? memberPrefix : "";
  bool result = true;
  for (size_t i = 0; i < names.size() && result; ++i)
  {
    std::string local = joinPath(directory, names[i]);
    std::string member = prefix.empty() ? names[i] : prefix + "/" + names[i];
    struct stat st;
    struct stat lst;
    if (::stat(local.c_str(), &st) != 0 || ::lstat(local.c_str(), &lst) != 0)
      continue;
    if (S_ISREG(st.st_mode))
    {
      if (!isReservedMember(member.c_str()))
        result = addFile(member.c_str(), flag, local.c_str(), password, value);
    }
    // Linked directories are not followed: a link back up would never end.
    else if (S_ISDIR(lst.st_mode) && recursive && names[i][0] != '.')
      result = addAllFiles(local.c_str(), recursive, flag, password, member.c_str(), value);
  }
  return result;
}

bool KxZipFile::getFileCrc(const char *fileName, void *buffer, unsigned long bufferSize,
                           unsigned long *crc)
{
  if (buffer == nullptr || bufferSize == 0 || crc == nullptr)
    return false;
  FILE *in = KxUtil::fopen(fileName, "rb", true);
  if (in == nullptr)
    return false;
  uLong sum = crc32(0L, Z_NULL, 0);
  bool ok = true;
  for (;;)
  {
    size_t got = fread(buffer, 1, bufferSize, in);
    if (got > 0)
      sum = crc32(sum, static_cast<const Bytef *>(buffer), (uInt)got);
    if (got < bufferSize)
    {
      ok = feof(in) != 0;
      break;
    }
  }
  fclose(in);
  *crc = sum;
  return ok;
}

bool KxZipFile::dosDateTimeToTime(unsigned long dosDateTime, time_t *result)
{
  unsigned long date = (dosDateTime >> 16) & 0xFFFF;
  unsigned long tim = dosDateTime & 0xFFFF;
  struct tm lt;
  memset(&lt, 0, sizeof(lt));
  lt.tm_year = (int)((date >> 9) & 0x7F) + 80;
  lt.tm_mon = (int)((date >> 5) & 0x0F) - 1;
  lt.tm_mday = (int)(date & 0x1F);
  lt.tm_hour = (int)((tim >> 11) & 0x1F);
  lt.tm_min = (int)((tim >> 5) & 0x3F);
  lt.tm_sec = (int)((tim & 0x1F) * 2);
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  if (t == (time_t)-1)
    return false;
  *result = t;
  return true;
}

bool KxZipFile::setFileDosTime(const char *fileName, unsigned long dosDateTime)
{
  if (KxUtil::isStrEmpty(fileName))
  {
    KxLog::log(KxLog::Normal, "Cannot change date on file with empty name");
    return false;
  }
  time_t t;
  if (!dosDateTimeToTime(dosDateTime, &t))
    return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, fileName, times, 0) == 0;
}

bool KxZipFile::createDirectory(const char *directory, bool withParents)
{
  if (KxUtil::isStrEmpty(directory))
  {
    KxLog::log(KxLog::Normal, "Cannot create directory with empty name");
    return false;
  }
  std::string path = toLocalName(directory);
  if (::mkdir(path.c_str(), 0777) == 0)
  {
    KxLog::log(KxLog::Verbose, "Created directory %s", path.c_str());
    return true;
  }
  if (!withParents)
    return false;
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
  {
    std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0777) == 0)
      KxLog::log(KxLog::Verbose, "Created directory %s", prefix.c_str());
  }
  if (::mkdir(path.c_str(), 0777) == 0)
  {
    KxLog::log(KxLog::Verbose, "Created directory %s", path.c_str());
    return true;
  }
  return false;
}
