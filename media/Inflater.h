#pragma once

#include <zlib.h>

#include "platform/FileError.h"

// The plain error of a zlib stream that cannot start or is damaged.
inline constexpr char kZlibError[] = "Zlib Error";

// One zlib inflate stream (15-bit window), released whatever happens. Raises EFileError
// kZlibError when zlib cannot start.
class Inflater {
 public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
};
