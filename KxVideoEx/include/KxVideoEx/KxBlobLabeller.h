#ifndef KXBLOBLABELLER_H
#define KXBLOBLABELLER_H

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <map>
#include <vector>

/// One 8-connected region of a binary image: area, bounding box (inclusive),
/// centroid and central second moments (pixel units).
struct KxLabelledBlob
{
  int label = 0;
  unsigned int area = 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  double centroidX = 0, centroidY = 0;
  double u11 = 0, u20 = 0, u02 = 0;
  /// The label image around the bounding box (shares the labeller's data).
  cv::Mat labels;
};

typedef std::map<int, KxLabelledBlob> KxLabelledBlobs;

/// Connected-component labelling into blobs over OpenCV, with the blob's
/// outline as a polygon and a renderer for result pictures.
namespace KxBlobLabeller
{
/// Render modes, combined as bits.
enum RenderMode
{
  RENDER_COLOR = 0x1,
  RENDER_CENTROID = 0x2,
  RENDER_BOUNDING_BOX = 0x4,
  RENDER_ANGLE = 0x8
};

/// Labels the non-zero pixels of an 8-bit single-channel image into labels
/// (32-bit, same size, 0 background, 1..n) and fills blobs by label;
/// returns n, 0 for an empty or unsuitable image.
int label(const cv::Mat &binary, cv::Mat &labels, KxLabelledBlobs &blobs);
/// The blob's outer outline as a polygon in image coordinates; false when
/// it has none.
bool outlinePolygon(const KxLabelledBlob &blob, std::vector<cv::Point> *polygon);
/// Orientation of the principal axis in radians.
double angle(const KxLabelledBlob &blob);
/// Draws the blob into an 8-bit three-channel image of the labelled size:
/// its pixels in colour, and by mode its centroid, box and axis.
void render(const KxLabelledBlob &blob, cv::Mat &target, const cv::Scalar &colour, int mode);
} // namespace KxBlobLabeller

#endif // KXBLOBLABELLER_H
