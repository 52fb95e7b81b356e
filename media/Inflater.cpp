/*
 * Pairs inflateInit2 with inflateEnd; when the start fails, no destructor runs.
 */
#include "media/Inflater.h"

Inflater::Inflater() {
  if (inflateInit2(&stream_, 15) != Z_OK) throw EFileError(kZlibError);
}

Inflater::~Inflater() {
  inflateEnd(&stream_);
}
