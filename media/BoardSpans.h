#pragma once

#include <algorithm>
#include <cstdint>

// The pixel rule of the sheet blits over one run of board pixels, fed by a source of sheet
// indices. Colours come from the sheet's 565 table. Opaque writes every index; transparent
// skips index 0; the blend (opacity 1..254) never paints index 0 and mixes each channel as
// (s * w + d * (257 - w)) >> 8 with w = opacity + 1.

enum class PaintRule { kOpaque, kTransparent, kBlend };

// Two 565 colours mixed channel by channel as (over * w + under * (257 - w)) >> 8, w 0..257.
constexpr uint16_t Blend565(uint32_t over, uint32_t under, uint32_t weight) {
  const uint32_t rest = 257 - weight;
  const uint32_t r = ((over >> 11) * weight + (under >> 11) * rest) >> 8;
  const uint32_t g = (((over >> 5) & 63) * weight + ((under >> 5) & 63) * rest) >> 8;
  const uint32_t b = ((over & 31) * weight + (under & 31) * rest) >> 8;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

struct SpanPaint {
  PaintRule rule;
  const uint16_t* table;  // 256 entries
  uint32_t weight;        // opacity + 1, so 2..255 for the blend; read by the blend only
};

// The index sources, one for each way a blit walks the sheet. next() hands out the index of
// the next board pixel; every sample a blit asks for lies inside the sheet.

// Consecutive indices of a sheet row.
struct RowSource {
  const uint8_t* from;

  uint8_t next() { return *from++; }
  RowSource skipped(int32_t n) const { return {from + n}; }
};

// The sheet columns a table names, on one row.
struct ColumnSource {
  const uint8_t* row;
  const int32_t* cols;

  uint8_t next() { return row[*cols++]; }
  ColumnSource skipped(int32_t n) const { return {row, cols + n}; }
};

// n * width div span for n = start, start + 1, ... by addition, capped at maxColumn.
struct ColumnWalk {
  int64_t quotient, remainder, whole, part, span, maxColumn;

  int64_t column() const { return std::min(quotient, maxColumn); }
  void step() {
    quotient += whole;
    remainder += part;
    if (remainder >= span) remainder -= span, ++quotient;
  }
};

// A straight line through the sheet in 16.16 fixed point.
struct LineSource {
  const uint8_t* pixels;
  int64_t width, height;  // of the sheet
  int64_t u, v, dU, dV;

  uint8_t next() {
    const uint8_t index = pixels[(v >> 16) * width + (u >> 16)];
    u += dU, v += dV;
    return index;
  }
};

// paint() puts count pixels from to on through the rule; one kernel serves every source.

// Lines are painted through a Lines object made once per draw, which may prepare the colours.

// One pixel at a time: the reference, and the board's own code on processors without SSE2.
struct ScalarSpans {
  template <typename Source>
  static void paint(const SpanPaint& paint, uint16_t* to, int32_t count, Source source);

  class Lines {
   public:
    explicit Lines(const SpanPaint& paint) : paint_(paint) {}
    void paint(uint16_t* to, int32_t count, const LineSource& source) const;

   private:
    SpanPaint paint_;
  };
};

#if defined(__SSE2__)
// Eight pixels at a time in SSE2, which every x86-64 processor has: bit for bit the same
// result as ScalarSpans.
struct VectorSpans {
  template <typename Source>
  static void paint(const SpanPaint& paint, uint16_t* to, int32_t count, Source source);

  // A line samples the sheet at scattered places, so each colour is looked up with its own
  // load. The keyed table holds each index's colour in the high half of its entry and, where
  // the rule leaves the board's pixel under the index, all ones in the low half: one load
  // gives both.
  class Lines {
   public:
    explicit Lines(const SpanPaint& paint);
    void paint(uint16_t* to, int32_t count, const LineSource& source) const;

   private:
    SpanPaint paint_;
    uint32_t keyed_[256];
  };
};
#else
struct VectorSpans : ScalarSpans {};
#endif
