#include "KxVideoEx/KxImageFilterToBlobsCCFromBW.h"

#include "KxVideoEx/KxImageBlobSph.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <climits>

namespace
{
const int COLOR_TABLE[16] = {0xFA0000, 0x00FA00, 0x0000FA, 0xFAFA00, 0xFA00FA, 0x00FAFA,
                             0xFA7070, 0x70FA70, 0x7070FA, 0xFA70FA, 0xFAFA70, 0x70FAFA,
                             0x707070, 0x707000, 0x700070, 0x007070};
} // namespace

int KxImageFilterToBlobsCCFromBW::getTableColor(int i)
{
  return COLOR_TABLE[((i % 16) + 16) % 16];
}

KxImageFilterToBlobsCCFromBW::KxImageFilterToBlobsCCFromBW(KxCameraCalibration *calibration,
                                                           const char *configSectionName,
                                                           KxConfig *config)
    : KxImageFilter(configSectionName, config), myCalibration(calibration),
      myTemplate(new KxImageBlobSph(calibration, configSectionName)), myCurrentColor(COLOR_TABLE[0])
{
  if (!KxUtil::isStrEmpty(configSectionName) && config != nullptr)
  {
    config->addParam(KxConfigArg("MinPixelCount", &myMinPixelCount,
                                 "Minimum number of pixels in a blob", 1, INT_MAX),
                     configSectionName, KxPriority::EXPERT);
    config->addParam(
        KxConfigArg("PriorNeighborDepth", &myPriorNeighborDepth,
                    "Depth of prior neighbors to be checked - i.e. pixels that can be skipped", 1,
                    5),
        configSectionName, KxPriority::ADVANCED);
  }
}

KxImageFilterToBlobsCCFromBW::~KxImageFilterToBlobsCCFromBW()
{
  deleteBlobs();
}

void KxImageFilterToBlobsCCFromBW::deleteBlobs()
{
  for (auto &entry : myBlobs)
    delete entry.second;
  myBlobs.clear();
}

void KxImageFilterToBlobsCCFromBW::log(KxLog::LogLevel level) const
{
  KxLog::log(level, "KxImageFilter %s [minPixels = %i replaceLabels = %s priorNeighbors = %i]",
             getName(), myMinPixelCount, myReplaceLabels ? "true" : "false", myPriorNeighborDepth);
}

bool KxImageFilterToBlobsCCFromBW::setParam(int *param)
{
  if (param == nullptr)
    return false;
  myMinPixelCount = *param;
  return setParams(param);
}

std::list<KxImageBlob *> KxImageFilterToBlobsCCFromBW::getBlobs() const
{
  std::list<KxImageBlob *> blobs;
  for (const auto &entry : myBlobs)
    blobs.push_back(entry.second->clone());
  return blobs;
}

void KxImageFilterToBlobsCCFromBW::resize(int width, int height)
{
  const size_t pixels = static_cast<size_t>(width) * height;
  myLabelImage.assign(pixels * 3, 0);
  myEquivalence.assign(pixels, 0);
  myWidth = width;
  myHeight = height;
}

void KxImageFilterToBlobsCCFromBW::clear()
{
  std::fill(myEquivalence.begin(), myEquivalence.end(), 0u);
  myColorMap.clear();
}

unsigned int KxImageFilterToBlobsCCFromBW::getLabel(size_t pos) const
{
  const unsigned char *p = &myLabelImage[pos];
  return (static_cast<unsigned int>(p[0]) << 16) | (static_cast<unsigned int>(p[1]) << 8) | p[2];
}

void KxImageFilterToBlobsCCFromBW::putLabel(size_t pos, unsigned int label)
{
  unsigned char *p = &myLabelImage[pos];
  p[0] = static_cast<unsigned char>(label >> 16);
  p[1] = static_cast<unsigned char>(label >> 8);
  p[2] = static_cast<unsigned char>(label);
}

unsigned int KxImageFilterToBlobsCCFromBW::findRoot(unsigned int label) const
{
  // Labels start at 2 and grow by one a pixel at most, so every label has
  // an entry; a root's entry is 0.
  while (label < myEquivalence.size() && myEquivalence[label] != 0)
    label = myEquivalence[label];
  return label;
}

void KxImageFilterToBlobsCCFromBW::findPriorNeighbors(int row, int column)
{
  myNeighborCount = 0;
  auto consider = [&](int r, int c) -> bool
  {
    if (r < 0 || c < 0 || c >= myWidth)
      return true;
    const size_t pos = (static_cast<size_t>(r) * myWidth + c) * 3;
    if (getLabel(pos) == 0)
      return true;
    if (myNeighborCount >= MAX_NEIGHBORS)
    {
      KxLog::log(
          KxLog::Normal,
          "KxImageFilterToBlobsCCFromBW::findPriorNeighbors neighbor depth needs to be decreased.");
      return false;
    }
    myNeighbors[myNeighborCount++] = pos;
    return true;
  };
  const int depth = myPriorNeighborDepth;
  if (depth <= 1)
  {
    if (consider(row - 1, column) && consider(row - 1, column - 1) && consider(row - 1, column + 1))
      consider(row, column - 1);
    return;
  }
  for (int i = 0; i <= depth && column - i >= 0; ++i)
    for (int j = 0; j <= depth && row - j >= 0; ++j)
    {
      if (i == 0 && j == 0)
        continue;
      if (!consider(row - j, column - i))
        return;
    }
  for (int i = 0; i <= depth && column + i < myWidth; ++i)
    for (int j = 0; j <= depth && row - j >= 0; ++j)
    {
      if (i == 0 && j == 0)
        continue;
      if (!consider(row - j, column + i))
        return;
    }
}

void KxImageFilterToBlobsCCFromBW::labelPass(const unsigned char *image)
{
  std::fill(myLabelImage.begin(), myLabelImage.end(), 0);
  unsigned int nextLabel = 2;
  for (int row = 0; row < myHeight; ++row)
    for (int column = 0; column < myWidth; ++column)
    {
      const size_t pos = (static_cast<size_t>(row) * myWidth + column) * 3;
      if (image[pos] == 0)
        continue;
      findPriorNeighbors(row, column);
      unsigned int label;
      if (myNeighborCount == 0)
        label = nextLabel++;
      else
      {
        label = getLabel(myNeighbors[0]);
        for (int n = 1; n < myNeighborCount; ++n)
          label = std::min(label, getLabel(myNeighbors[n]));
      }
      putLabel(pos, label);
      for (int n = 0; n < myNeighborCount; ++n)
      {
        const unsigned int other = getLabel(myNeighbors[n]);
        if (other == label)
          continue;
        const unsigned int root = findRoot(label);
        const unsigned int otherRoot = findRoot(other);
        if (root != otherRoot && otherRoot < myEquivalence.size())
          myEquivalence[otherRoot] = root;
      }
    }
}

void KxImageFilterToBlobsCCFromBW::collectPass(const unsigned char *image)
{
  for (int row = 0; row < myHeight; ++row)
    for (int column = 0; column < myWidth; ++column)
    {
      const size_t pos = (static_cast<size_t>(row) * myWidth + column) * 3;
      if (image[pos] == 0 && image[pos + 1] == 0 && image[pos + 2] == 0)
        continue;
      unsigned int label = getLabel(pos);
      if (myReplaceLabels)
      {
        label = findRoot(label);
        putLabel(pos, label);
      }
      auto it = myBlobs.find(label);
      if (it == myBlobs.end())
      {
        KxImageBlob *blob = myTemplate->clone();
        blob->setLabel(static_cast<int>(label));
        it = myBlobs.insert(std::make_pair(label, blob)).first;
      }
      it->second->addPixel(column, row);
    }
}

unsigned char *KxImageFilterToBlobsCCFromBW::filter(int width, int height, unsigned char *image)
{
  if (badInput(width, height, image))
    return nullptr;
  // Labels are 24 bits in the picture; each pixel may open one.
  if (static_cast<long long>(width) * height + 2 > 0xFFFFFF)
  {
    KxLog::log(KxLog::Normal, "KxImageFilterToBlobsCCFromBW::filter() image %i x %i too large",
               width, height);
    return nullptr;
  }
  if (width != myWidth || height != myHeight)
    resize(width, height);
  myColorIndex = 0;
  myCurrentColor = COLOR_TABLE[0];
  deleteBlobs();
  myTemplate->reset();
  clear();
  labelPass(image);
  collectPass(image);
  std::vector<unsigned int> rejected;
  for (auto &entry : myBlobs)
  {
    if (entry.second->getPixelCount() < myMinPixelCount)
    {
      if (myColorBlobs)
        myColorMap[entry.first] = 1;
      rejected.push_back(entry.first);
      continue;
    }
    if (myColorBlobs)
    {
      myColorMap[entry.first] = myCurrentColor;
      myColorIndex = (myColorIndex + 1) % 16;
      myCurrentColor = COLOR_TABLE[myColorIndex];
    }
    entry.second->finish();
  }
  for (unsigned int label : rejected)
  {
    delete myBlobs[label];
    myBlobs.erase(label);
  }
  if (myColorBlobs)
  {
    const size_t pixels = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < pixels; ++i)
    {
      const unsigned int label = getLabel(i * 3);
      if (label == 0)
        continue;
      auto it = myColorMap.find(label);
      if (it != myColorMap.end())
        kxPutColor(&myLabelImage[i * 3], it->second);
    }
  }
  if (myLogBlobs)
  {
    KxLog::log(KxLog::Normal, "---------------------\nKxImageFilterToBlobsCCFromBW found %i blobs:",
               static_cast<int>(myBlobs.size()));
    for (const auto &entry : myBlobs)
      entry.second->log();
  }
  return myLabelImage.data();
}
