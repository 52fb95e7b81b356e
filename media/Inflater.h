#pragma once

#include <zlib.h>

// One zlib inflate stream (15-bit window), released whatever happens. Raises "Zlib Error" when
// zlib cannot start.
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
