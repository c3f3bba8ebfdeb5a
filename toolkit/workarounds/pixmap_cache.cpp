/*
 * Sets Qt's pixmap cache limit to zero, leaving entries no room.
 */
#include "toolkit/workarounds/pixmap_cache.h"

#include <QPixmapCache>

namespace toolkit {

void keepNoPixmapCache() { QPixmapCache::setCacheLimit(0); }

}  // namespace toolkit
