#include "media/Inflater.h"

#include <stdexcept>

Inflater::Inflater() {
  if (inflateInit2(&stream_, 15) != Z_OK) throw std::runtime_error("Zlib Error");
}

Inflater::~Inflater() {
  inflateEnd(&stream_);
}
