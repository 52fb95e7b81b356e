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
// sheets take their samples one by one.
template <>
class Eights<LineSource> {
 public:
  explicit Eights(LineSource& source)
      : source_(source),
        small_(source.width < 32768 && source.height < 32768),
        u_{lanes(source.u, source.dU, 0), lanes(source.u, source.dU, 4)},
        v_{lanes(source.v, source.dV, 0), lanes(source.v, source.dV, 4)},
        stepU_(_mm_set1_epi32(static_cast<int32_t>(source.dU * 8))),
        stepV_(_mm_set1_epi32(static_cast<int32_t>(source.dV * 8))),
        widthAndOne_(_mm_set1_epi32(static_cast<int32_t>(source.width | (1 << 16)))) {}

  [[gnu::always_inline]] Eight next() {
    if (!small_) return nextEight(source_);
    Eight eight;
    four(0, eight.at);
    four(1, eight.at + 4);
    eight.word = pack(eight.at);
    source_.u += 8 * source_.dU, source_.v += 8 * source_.dV;
    return eight;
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
    const __m128i whole = _mm_or_si128(_mm_srli_epi32(v_[half], 16),
                                       _mm_slli_epi32(_mm_srli_epi32(u_[half], 16), 16));
    const __m128i offsets = _mm_madd_epi16(whole, widthAndOne_);
    u_[half] = _mm_add_epi32(u_[half], stepU_);
    v_[half] = _mm_add_epi32(v_[half], stepV_);
    const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
    const auto high =
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
    const uint8_t* pixels = source_.pixels;
    at[0] = pixels[low & 0xFFFFFFFF];
    at[1] = pixels[low >> 32];
    at[2] = pixels[high & 0xFFFFFFFF];
    at[3] = pixels[high >> 32];
  }

  LineSource& source_;
  bool small_;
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

// The lanes of s whose index is not 0, the lanes of d elsewhere.
[[gnu::always_inline]] inline __m128i keepUnderZero(__m128i s, __m128i d, uint64_t indices) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(indices)), zero);
  const __m128i keep = _mm_cmpeq_epi16(wide, zero);
  return _mm_or_si128(_mm_andnot_si128(keep, s), _mm_and_si128(keep, d));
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
    int32_t i = 0;
    if (count >= 8) {
      Eights<Source> eights(source);
      for (; i + 8 <= count; i += 8) putEight<R>(paint.table, blend, to + i, eights.next());
    }
    putEach<R>(paint, to + i, count - i, source);
  });
}
#endif

#define INSTANTIATE_SPANS(Spans)                                                                \
  template void Spans::paint<RowSource>(const SpanPaint&, uint16_t*, int32_t, RowSource);       \
  template void Spans::paint<ColumnSource>(const SpanPaint&, uint16_t*, int32_t, ColumnSource); \
  template void Spans::paint<LineSource>(const SpanPaint&, uint16_t*, int32_t, LineSource)
INSTANTIATE_SPANS(ScalarSpans);
#if defined(__SSE2__)
INSTANTIATE_SPANS(VectorSpans);
#endif
