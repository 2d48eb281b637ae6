#include "media/output/IndexedImage.h"

#include "media/files/Concat.h"

namespace selv::media {

bool CheckIndexedImage(const IndexedImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = Concat("picture size ", image.width, " x ", image.height, " is empty");
    return false;
  }
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.indexes.size() != pixels) {
    error = Concat("picture of ", image.width, " x ", image.height, " pixels has ", image.indexes.size(),
                   " indexes");
    return false;
  }
  if (image.palette.size() != kPaletteEntries) {
    error = Concat("palette has ", image.palette.size(), " entries, not 256");
    return false;
  }
  return true;
}

}  // namespace selv::media
