#include "media/BoardSpans.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

template <PaintRule R>
[[gnu::always_inline]] inline void put(const SpanPaint& paint, uint16_t& d, uint8_t index) {
  if constexpr (R == PaintRule::kOpaque) {
    d = paint.table[index];
  } else if constexpr (R == PaintRule::kTransparent) {
    // A select rather than a branch: sprites mix index 0 and colour unpredictably.
    const uint16_t keep = static_cast<uint16_t>(0u - (index == 0));
    d = static_cast<uint16_t>((paint.table[index] & ~keep) | (d & keep));
  } else {
    if (index == 0) return;
    d = Blend565(paint.table[index], d, paint.weight);
  }
}

// Calls body with the rule as a compile-time constant, so the pixel loops carry no branch on it.
template <typename Body>
void withRule(PaintRule rule, Body body) {
  switch (rule) {
    case PaintRule::kOpaque:
      return body(std::integral_constant<PaintRule, PaintRule::kOpaque>{});
    case PaintRule::kTransparent:
      return body(std::integral_constant<PaintRule, PaintRule::kTransparent>{});
    case PaintRule::kBlend:
      return body(std::integral_constant<PaintRule, PaintRule::kBlend>{});
  }
}

// The board row and the colour table never overlap the sheet, which lets the compiler
// pipeline the table look-ups.
template <PaintRule R, typename Source>
void putEach(const SpanPaint& paint, uint16_t* __restrict to, int32_t count, Source& source) {
  const SpanPaint local = paint;
  for (int32_t i = 0; i < count; ++i) put<R>(local, to[i], source.next());
}

#if defined(__SSE2__)

// Eight indices, one by one for the table look-ups and packed into a word, the first in the
// lowest byte, for the tests of index 0.
struct Eight {
  uint32_t at[8];
  uint64_t word;
};

[[gnu::always_inline]] inline uint64_t pack(const uint32_t (&at)[8]) {
  uint64_t word = 0;
  for (int k = 0; k < 8; ++k) word |= uint64_t{at[k]} << (8 * k);
  return word;
}

template <typename Source>
[[gnu::always_inline]] inline Eight nextEight(Source& source) {
  Eight eight;
  for (uint32_t& index : eight.at) index = source.next();
  eight.word = pack(eight.at);
  return eight;
}

template <typename Source>
class Eights {
 public:
  explicit Eights(Source& source) : source_(source) {}
  [[gnu::always_inline]] Eight next() { return nextEight(source_); }

 private:
  Source& source_;
};

template <>
class Eights<RowSource> {
 public:
  explicit Eights(RowSource& source) : source_(source) {}
  [[gnu::always_inline]] Eight next() {
    const uint8_t* from = source_.from;
    source_.from += 8;
    Eight eight;
    for (int k = 0; k < 8; ++k) eight.at[k] = from[k];
    std::memcpy(&eight.word, from, 8);
    return eight;
  }

 private:
  RowSource& source_;
};

// Eight samples of a line at once: each lane of U and V holds one sample's position, and one
// multiply-add of their 16-bit whole parts gives (v >> 16) * width + (u >> 16). Exact while
// the sheet is below 32768 pixels each way, which keeps every position inside 31 bits; larger
// sheets take the plain loops.
class LineLanes {
 public:
  static bool takes(const LineSource& line) { return line.width < 32768 && line.height < 32768; }

  // The lanes from sample first of the line on.
  LineLanes(const LineSource& line, int64_t first)
      : pixels_(line.pixels),
        u_{lanes(line.u + first * line.dU, line.dU, 0),
           lanes(line.u + first * line.dU, line.dU, 4)},
        v_{lanes(line.v + first * line.dV, line.dV, 0),
           lanes(line.v + first * line.dV, line.dV, 4)},
        stepU_(_mm_set1_epi32(static_cast<int32_t>(line.dU * 8))),
        stepV_(_mm_set1_epi32(static_cast<int32_t>(line.dV * 8))),
        widthAndOne_(_mm_set1_epi32(static_cast<int32_t>(line.width | (1 << 16)))) {}

  // The indices of the next eight samples.
  [[gnu::always_inline]] void next(uint32_t (&at)[8]) {
    four(0, at);
    four(1, at + 4);
  }

 private:
  // Positions start + (first + k) * step for k = 0..3; the low 32 bits are exact for every
  // position inside the sheet.
  static __m128i lanes(int64_t start, int64_t step, int first) {
    const auto at = [&](int k) { return static_cast<int32_t>(start + (first + k) * step); };
    return _mm_setr_epi32(at(0), at(1), at(2), at(3));
  }

  // The indices under lanes half, and those lanes moved on by eight samples.
  [[gnu::always_inline]] void four(int half, uint32_t* at) {
    const __m128i whole =
        _mm_or_si128(_mm_srli_epi32(v_[half], 16), _mm_and_si128(u_[half], _mm_set1_epi32(-65536)));
    const __m128i offsets = _mm_madd_epi16(whole, widthAndOne_);
    u_[half] = _mm_add_epi32(u_[half], stepU_);
    v_[half] = _mm_add_epi32(v_[half], stepV_);
    const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
    const auto high =
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
    at[0] = pixels_[low & 0xFFFFFFFF];
    at[1] = pixels_[low >> 32];
    at[2] = pixels_[high & 0xFFFFFFFF];
    at[3] = pixels_[high >> 32];
  }

  const uint8_t* pixels_;
  __m128i u_[2], v_[2];
  __m128i stepU_, stepV_, widthAndOne_;
};

// The table colours of eight indices. SSE2 has no gather: each looked-up colour is inserted
// into its lane, in two halves so that the inserts need not wait for one another.
[[gnu::always_inline]] inline __m128i lookUp(const uint16_t* table, const uint32_t (&at)[8]) {
  __m128i low = _mm_cvtsi32_si128(table[at[0]]), high = _mm_cvtsi32_si128(table[at[4]]);
  low = _mm_insert_epi16(low, table[at[1]], 1);
  high = _mm_insert_epi16(high, table[at[5]], 1);
  low = _mm_insert_epi16(low, table[at[2]], 2);
  high = _mm_insert_epi16(high, table[at[6]], 2);
  low = _mm_insert_epi16(low, table[at[3]], 3);
  high = _mm_insert_epi16(high, table[at[7]], 3);
  return _mm_unpacklo_epi64(low, high);
}

// One 5- or 6-bit channel of eight pixels: (s * w + d * v) >> 8, at most 63 * 257 < 2^16.
[[gnu::always_inline]] inline __m128i mix(__m128i s, __m128i d, __m128i w, __m128i v) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, v)), 8);
}

struct Blender {
  __m128i w, v;

  [[gnu::always_inline]] __m128i operator()(__m128i s, __m128i d) const {
    const __m128i six = _mm_set1_epi16(63), five = _mm_set1_epi16(31);
    const __m128i r = mix(_mm_srli_epi16(s, 11), _mm_srli_epi16(d, 11), w, v);
    const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(s, 5), six),
                          _mm_and_si128(_mm_srli_epi16(d, 5), six), w, v);
    const __m128i b = mix(_mm_and_si128(s, five), _mm_and_si128(d, five), w, v);
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
  }
};

// The lanes of d where keep is all ones, the lanes of s elsewhere.
[[gnu::always_inline]] inline __m128i keepWhere(__m128i keep, __m128i s, __m128i d) {
  return _mm_or_si128(_mm_andnot_si128(keep, s), _mm_and_si128(keep, d));
}

// The lanes of s whose index is not 0, the lanes of d elsewhere.
[[gnu::always_inline]] inline __m128i keepUnderZero(__m128i s, __m128i d, uint64_t indices) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(indices)), zero);
  return keepWhere(_mm_cmpeq_epi16(wide, zero), s, d);
}

template <PaintRule R>
[[gnu::always_inline]] inline void putEight(const uint16_t* table, const Blender& blend,
                                            uint16_t* to, const Eight& eight) {
  __m128i* const target = reinterpret_cast<__m128i*>(to);
  if constexpr (R == PaintRule::kOpaque) {
    _mm_storeu_si128(target, lookUp(table, eight.at));
  } else {
    if (eight.word == 0) return;  // the clear parts of a sprite cost no look-up
    const __m128i s = lookUp(table, eight.at), d = _mm_loadu_si128(target);
    const __m128i paint = R == PaintRule::kBlend ? blend(s, d) : s;
    _mm_storeu_si128(target, keepUnderZero(paint, d, eight.word));
  }
}

// Eight entries of the keyed table: the colours, and the lanes that keep the board's pixel.
struct Keyed {
  __m128i colours, keep;
};

[[gnu::always_inline]] inline Keyed lookUpKeyed(const uint32_t* keyed, const uint32_t (&at)[8]) {
  const auto entry = [&](int k) { return _mm_cvtsi32_si128(static_cast<int32_t>(keyed[at[k]])); };
  const auto four = [&](int k) {
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(entry(k), entry(k + 1)),
                              _mm_unpacklo_epi32(entry(k + 2), entry(k + 3)));
  };
  const __m128i low = four(0), high = four(4);
  // The arithmetic shifts give each half as a signed 32-bit number, which packs exactly.
  return {_mm_packs_epi32(_mm_srai_epi32(low, 16), _mm_srai_epi32(high, 16)),
          _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                          _mm_srai_epi32(_mm_slli_epi32(high, 16), 16))};
}

template <PaintRule R>
[[gnu::always_inline]] inline void putKeyed(const Blender& blend, uint16_t* to, Keyed eight) {
  __m128i* const target = reinterpret_cast<__m128i*>(to);
  // A blend pays for a mispredicted skip more than for mixing eight kept pixels.
  if (R == PaintRule::kTransparent && _mm_movemask_epi8(eight.keep) == 0xFFFF) return;
  const __m128i d = _mm_loadu_si128(target);
  const __m128i paint = R == PaintRule::kBlend ? blend(eight.colours, d) : eight.colours;
  _mm_storeu_si128(target, keepWhere(eight.keep, paint, d));
}

// A line of at least eight pixels. The leftover pixels are painted as the last eight of the
// line, whose first lanes were painted already and keep what they have.
template <PaintRule R>
void paintLine(const uint32_t* keyed, const Blender& blend, uint16_t* __restrict to, int32_t count,
               const LineSource& line) {
  LineLanes lanes(line, 0);
  uint32_t at[8];
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    lanes.next(at);
    const Keyed eight = lookUpKeyed(keyed, at);
    if constexpr (R == PaintRule::kOpaque) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), eight.colours);
    } else {
      putKeyed<R>(blend, to + i, eight);
    }
  }
  if (i == count) return;
  LineLanes last(line, count - 8);
  last.next(at);
  Keyed eight = lookUpKeyed(keyed, at);
  const __m128i done = _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                       _mm_set1_epi16(static_cast<int16_t>(i - (count - 8))));
  eight.keep = _mm_or_si128(eight.keep, done);
  putKeyed<R>(blend, to + (count - 8), eight);
}

#endif

}  // namespace

template <typename Source>
void ScalarSpans::paint(const SpanPaint& paint, uint16_t* to, int32_t count, Source source) {
  withRule(paint.rule,
           [&](auto rule) { putEach<decltype(rule)::value>(paint, to, count, source); });
}

#if defined(__SSE2__)
template <typename Source>
void VectorSpans::paint(const SpanPaint& paint, uint16_t* to, int32_t count, Source source) {
  const Blender blend{_mm_set1_epi16(static_cast<int16_t>(paint.weight)),
                      _mm_set1_epi16(static_cast<int16_t>(257 - paint.weight))};
  withRule(paint.rule, [&](auto rule) {
    constexpr PaintRule R = decltype(rule)::value;
    if (count < 8) {
      putEach<R>(paint, to, count, source);
      return;
    }
    Source lastEight = source.skipped(count - 8);
    int32_t i = 0;
    Eights<Source> eights(source);
    for (; i + 8 <= count; i += 8) putEight<R>(paint.table, blend, to + i, eights.next());
    if (i == count) return;
    // The leftover pixels are painted as the last eight of the run. Its lanes painted already
    // read as index 0, so they keep what they have; opaque paints the same colours there again.
    Eight eight = Eights<Source>(lastEight).next();
    eight.word &= ~uint64_t{0} << (8 * (i - (count - 8)));
    putEight<R>(paint.table, blend, to + (count - 8), eight);
  });
}
#endif

#define INSTANTIATE_SPANS(Spans)                                                          \
  template void Spans::paint<RowSource>(const SpanPaint&, uint16_t*, int32_t, RowSource); \
  template void Spans::paint<ColumnSource>(const SpanPaint&, uint16_t*, int32_t, ColumnSource)
INSTANTIATE_SPANS(ScalarSpans);
#if defined(__SSE2__)
INSTANTIATE_SPANS(VectorSpans);
#endif

void ScalarSpans::Lines::paint(uint16_t* to, int32_t count, const LineSource& source) const {
  ScalarSpans::paint(paint_, to, count, source);
}

#if defined(__SSE2__)
VectorSpans::Lines::Lines(const SpanPaint& paint) : paint_(paint) {
  const uint32_t keepUnderZero = paint.rule == PaintRule::kOpaque ? 0 : 0xFFFF;
  keyed_[0] = uint32_t{paint.table[0]} << 16 | keepUnderZero;
  for (int i = 1; i < 256; ++i) keyed_[i] = uint32_t{paint.table[i]} << 16;
}

void VectorSpans::Lines::paint(uint16_t* to, int32_t count, const LineSource& source) const {
  if (count < 8 || !LineLanes::takes(source)) {
    ScalarSpans::paint(paint_, to, count, source);
    return;
  }
  const Blender blend{_mm_set1_epi16(static_cast<int16_t>(paint_.weight)),
                      _mm_set1_epi16(static_cast<int16_t>(257 - paint_.weight))};
  withRule(paint_.rule,
           [&](auto rule) { paintLine<decltype(rule)::value>(keyed_, blend, to, count, source); });
}
#endif
