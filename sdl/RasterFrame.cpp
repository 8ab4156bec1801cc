// The software frame: premultiplied pictures, draws recorded as operations, and the
// pixel loops that run them band by band (copies, bilinear maps, fills; over and
// additive, tinted or not). Colour channels of two pixels' worth ride in one 32-bit
// word (red with blue, alpha with green), so a blend is a few multiplies.
#include "sdl/RasterFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace front {
namespace {

// Each channel sits in a 16-bit lane with eight clear bits above it, so it can be multiplied by up
// to 256 and rounded without spilling: 255 * 256 + 128 = 65408.
constexpr uint32_t kRB = 0x00FF00FFu;
constexpr uint32_t kG = 0x0000FF00u;
constexpr uint32_t kHalf = 0x00800080u;  // a half in each 16-bit lane, for rounding

// straight 8-bit channel times alpha, rounded
inline uint32_t premul(uint32_t c, uint32_t a) noexcept { return (c * a + 127) / 255; }

inline uint32_t premulArgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) noexcept {
  return (a << 24) | (premul(r, a) << 16) | (premul(g, a) << 8) | premul(b, a);
}

// d under the premultiplied s (channels of s never exceed its alpha, so no channel
// carries into the next)
inline uint32_t over(uint32_t d, uint32_t s) noexcept {
  // Alpha 0..255 is stretched to 0..256, so 255 leaves k = 0 and 0 leaves k = 256, an exact keep.
  // For a = 128, k = 127 and a channel of 255 keeps (255 * 127 + 128) >> 8 = 127, which with s at
  // most 128 ends at 255.
  const uint32_t a = s >> 24;
  const uint32_t k = 256 - (a + (a >> 7));
  // Neither mask covers the top byte of d, so the result carries the alpha of s alone.
  return s + ((((d & kRB) * k + kHalf) >> 8) & kRB) + ((((d & kG) * k + 0x8000u) >> 8) & kG);
}

// d plus s, each channel saturating at 255
inline uint32_t add(uint32_t d, uint32_t s) noexcept {
  uint32_t rb = (d & kRB) + (s & kRB);
  uint32_t g = (d & kG) + (s & kG);
  // A lane that overflowed has its ninth bit set; that bit minus itself shifted down by eight is
  // 0xFF in the lane. 200 + 100 = 0x12C gives 0x100 - 1 = 0xFF, and the OR then fills the channel.
  // The final masks drop the carries and leave the top byte zero.
  const uint32_t crb = rb & 0x01000100u, cg = g & 0x00010000u;
  rb |= crb - (crb >> 8);
  g |= cg - (cg >> 8);
  return (rb & kRB) | (g & kG);
}

// A premultiplied texel times per-channel multipliers (0..256).
inline uint32_t tint(uint32_t s, const uint16_t* m) noexcept {
  // A plain fade has four equal multipliers and needs just two multiplies. Alpha and green are
  // shifted down for the product and then left in the high bytes, where they belong, so no shift
  // back is needed.
  if (m[0] == m[3] && m[1] == m[3] && m[2] == m[3]) {
    const uint32_t k = m[3];
    return ((((s & kRB) * k + kHalf) >> 8) & kRB) | ((((s >> 8) & kRB) * k + kHalf) & ~kRB);
  }
  // setTint keeps the colour multipliers at or below m[3], so the tinted channels still do not
  // exceed the tinted alpha, which over relies on.
  const uint32_t a = ((s >> 24) * m[3] + 128) >> 8;
  const uint32_t r = (((s >> 16) & 255) * m[0] + 128) >> 8;
  const uint32_t g = (((s >> 8) & 255) * m[1] + 128) >> 8;
  const uint32_t b = ((s & 255) * m[2] + 128) >> 8;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The bilinear blend of the texels at p and p + 1 on this row and the next, by the
// fractions fx and fy (0..255 of 256), in plain integer arithmetic.
inline uint32_t bilinearPortable(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept {
  // All four texels are read even when a fraction is 0, so the column to the right and the row
  // below must be readable memory. The spare column and row of RasterImage provide that at the
  // picture's edges.
  const uint32_t p00 = p[0], p01 = p[1], p10 = p[stride], p11 = p[stride + 1];
  if ((p00 | p01 | p10 | p11) == 0) return 0;
  // the weights in 256ths, each within half a 256th of the exact one
  const uint32_t w11 = (fx * fy + 128) >> 8;
  // The other weights are derived from w11 so that the four sum to exactly 256, and a flat area
  // keeps its value. fx = fy = 128 gives 64 each; fx = fy = 255 gives w11 = 254, w01 = w10 = 1 and
  // w00 = 0, so none goes negative.
  const uint32_t w01 = fx - w11;
  const uint32_t w10 = fy - w11;
  const uint32_t w00 = 256 + w11 - fx - fy;
  const uint32_t rb = (p00 & kRB) * w00 + (p01 & kRB) * w01 + (p10 & kRB) * w10 + (p11 & kRB) * w11;
  const uint32_t ag =
      ((p00 >> 8) & kRB) * w00 + ((p01 >> 8) & kRB) * w01 + ((p10 >> 8) & kRB) * w10 + ((p11 >> 8) & kRB) * w11;
  return (((rb + kHalf) >> 8) & kRB) | ((ag + kHalf) & ~kRB);
}

#if defined(__SSE2__)
// The same with SSE2: the four texels as 16-bit channels, the row above blended with
// the one below, then the left half with the right (two roundings instead of one).
inline uint32_t bilinearSimd(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride));
  // The 8-byte loads clear the upper half of the registers, so the full mask 0xFFFF means that all
  // four texels are zero.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) == 0xFFFF) return 0;
  const __m128i half = _mm_set1_epi16(128);
  // Products reach 255 * 256 = 65280, which fits a lane only as an unsigned number. The later
  // shifts must therefore be logical ones; an arithmetic shift would treat bright channels as
  // negative.
  const __m128i above = _mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), _mm_set1_epi16(static_cast<short>(256 - fy)));
  const __m128i below = _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), _mm_set1_epi16(static_cast<short>(fy)));
  const __m128i column = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above, below), half), 8);
  const auto l = static_cast<short>(256 - fx), r = static_cast<short>(fx);
  // The low four lanes hold the left texel and the high four the right one, so _mm_set_epi16,
  // which lists the highest lane first, takes r before l.
  const __m128i weighted = _mm_mullo_epi16(column, _mm_set_epi16(r, r, r, r, l, l, l, l));
  // Shifting the register by eight bytes lays the right texel over the left for the sum; what
  // remains in the upper half is ignored, as just the low 32 bits are returned.
  const __m128i sum =
      _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), half), 8);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#endif

// The bilinear blend of the texels at p and p + 1 on this row and the next, by the
// fractions fx and fy (0..255 of 256).
inline uint32_t bilinear(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept {
#if defined(__SSE2__)
  return bilinearSimd(p, stride, fx, fy);
#else
  return bilinearPortable(p, stride, fx, fy);
#endif
}

// kSource overwrites the pixel without reading it, for operations known to cover it fully.
enum Mode { kOver, kAdd, kSource };

template <int M>
inline void put(uint32_t& d, uint32_t s) noexcept {
  if constexpr (M == kSource) {
    d = s;
  } else if constexpr (M == kAdd) {
    if (s) d = add(d, s);
  } else {
    const uint32_t a = s >> 24;
    if (a == 255)
      d = s;
    else if (s)
      d = over(d, s);
  }
}

#if defined(__SSE2__)
// Four pixels a step. The same source builds to SSE2 on the desktop and to
// WebAssembly SIMD in the page (emscripten maps these intrinsics onto it), and gives
// the very words the one-pixel routines above give: the same roundings, lane by lane.
namespace v4 {

inline __m128i zero() noexcept { return _mm_setzero_si128(); }
// the channels of the first or last two words as 16-bit lanes
inline __m128i lo16(__m128i v) noexcept { return _mm_unpacklo_epi8(v, zero()); }
inline __m128i hi16(__m128i v) noexcept { return _mm_unpackhi_epi8(v, zero()); }

// (a (256 - w) + b w + 128) >> 8 in each 16-bit lane (a, b <= 255, w <= 255): a's
// share by one multiply, the lanes wrapping through a result that always fits
inline __m128i lerp16(__m128i a, __m128i b, __m128i w) noexcept {
  const __m128i t = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_set1_epi16(128)), 8);
}

// Four 32-bit lanes of small numbers, each spread over the four 16-bit lanes of
// its word's channels: {w0 x4, w1 x4} and {w2 x4, w3 x4}.
inline void spread(__m128i w, __m128i& w01, __m128i& w23) noexcept {
  __m128i q = _mm_packs_epi32(w, w);
  q = _mm_unpacklo_epi16(q, q);
  w01 = _mm_unpacklo_epi32(q, q);
  w23 = _mm_unpackhi_epi32(q, q);
}

inline __m128i clamp32(__m128i x, __m128i lo, __m128i hi) noexcept {
  __m128i m = _mm_cmpgt_epi32(lo, x);
  x = _mm_or_si128(_mm_and_si128(m, lo), _mm_andnot_si128(m, x));
  m = _mm_cmpgt_epi32(x, hi);
  return _mm_or_si128(_mm_and_si128(m, hi), _mm_andnot_si128(m, x));
}

// Premultiplied words times the tint's multipliers, laid out as the channels of a
// word are (blue, green, red, alpha) for two words.
inline __m128i mulOf(const uint16_t* m) noexcept {
  const auto r = static_cast<short>(m[0]), g = static_cast<short>(m[1]), b = static_cast<short>(m[2]),
             a = static_cast<short>(m[3]);
  return _mm_set_epi16(a, r, g, b, a, r, g, b);
}
inline __m128i tint(__m128i s, __m128i mul) noexcept {
  const __m128i half = _mm_set1_epi16(128);
  const __m128i l = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo16(s), mul), half), 8);
  const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi16(s), mul), half), 8);
  return _mm_packus_epi16(l, h);
}

// Four words of a picture drawn onto four pixels: what put() does to each.
template <int M>
inline void put(uint32_t* d, __m128i s) noexcept {
  if constexpr (M == kSource) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
  } else {
    const __m128i empty = _mm_cmpeq_epi32(s, zero());
    if (_mm_movemask_epi8(empty) == 0xFFFF) return;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    if constexpr (M == kOver) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
        return;
      }
    }
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    // the top byte of the pixel drawn over is not kept
    const __m128i rgb = _mm_andnot_si128(alpha, dst);
    __m128i out;
    if constexpr (M == kAdd) {
      out = _mm_andnot_si128(alpha, _mm_adds_epu8(rgb, s));
    } else {
      const __m128i a = _mm_srli_epi32(s, 24);
      const __m128i k = _mm_sub_epi32(_mm_set1_epi32(256), _mm_add_epi32(a, _mm_srli_epi32(a, 7)));
      __m128i k01, k23;
      spread(k, k01, k23);
      const __m128i half = _mm_set1_epi16(128);
      const __m128i l = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo16(rgb), k01), half), 8);
      const __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi16(rgb), k23), half), 8);
      out = _mm_add_epi32(s, _mm_packus_epi16(l, h));
    }
    // an empty texel leaves its pixel as it was
    out = _mm_or_si128(_mm_and_si128(empty, dst), _mm_andnot_si128(empty, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
}

}  // namespace v4
#endif

template <int M, bool Tinted>
void copyRow(uint32_t* d, const uint32_t* s, int n, const uint16_t* mul) {
  if constexpr (M == kSource && !Tinted) {
    std::memcpy(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
  } else {
    int i = 0;
#if defined(__SSE2__)
    __m128i m{};
    if constexpr (Tinted) m = v4::mulOf(mul);
    for (; i + 4 <= n; i += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if constexpr (Tinted) v = v4::tint(v, m);
      v4::put<M>(d + i, v);
    }
#endif
    for (; i < n; ++i) {
      uint32_t v = s[i];
      if constexpr (Tinted) v = tint(v, mul);
      put<M>(d[i], v);
    }
  }
}

template <int M>
void fillRow(uint32_t* d, int n, uint32_t c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 4 <= n; i += 4) v4::put<M>(d + i, v);
#endif
  if constexpr (M == kSource) {
    std::fill(d + i, d + n, c);
  } else {
    if constexpr (M == kAdd) {
      for (; i < n; ++i) d[i] = add(d[i], c);
    } else {
      for (; i < n; ++i) d[i] = over(d[i], c);
    }
  }
}

// std::llround (halves away from zero) without a call into the maths library, for
// the fixed-point coordinates of each row.
inline int64_t roundToInt(double x) noexcept {
  if (!(std::fabs(x) < 4e18)) return std::llround(x);
  const auto t = static_cast<int64_t>(x);  // towards zero
  const double rest = x - static_cast<double>(t);  // exact
  return t + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// Narrows [first, last) to the steps i with lo <= c + i d <= hi.
inline void within(int32_t c, int32_t d, int32_t lo, int32_t hi, int& first, int& last) noexcept {
  auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
  auto ceilDiv = [&](int64_t a, int64_t b) { return -floorDiv(-a, b); };
  int64_t a = 0, b = 0;
  if (d == 0) {
    if (c < lo || c > hi) last = first;
    return;
  }
  if (d > 0) {
    a = ceilDiv(static_cast<int64_t>(lo) - c, d);
    b = floorDiv(static_cast<int64_t>(hi) - c, d) + 1;
  } else {
    a = ceilDiv(static_cast<int64_t>(hi) - c, d);
    b = floorDiv(static_cast<int64_t>(lo) - c, d) + 1;
  }
  first = static_cast<int>(std::clamp<int64_t>(a, first, last));
  last = static_cast<int>(std::clamp<int64_t>(b, first, last));
}

// One row of a mapped draw: n pixels from fixed-point (16.16) texel coordinate
// (u, v) in steps (du, dv), sampled inside the texels src (clamped to its edges).
template <int M, bool Tinted, bool Smooth>
void mapRow(uint32_t* d, int n, int32_t u, int32_t v, int32_t du, int32_t dv, const RasterImage& img,
            const RasterBox& src, const uint16_t* mul) {
  const uint32_t* base = img.row(0);
  const size_t stride = static_cast<size_t>(img.stride());
  int i = 0;
  if constexpr (Smooth) {
    // the texel centres lie half a texel in
    u -= 0x8000;
    v -= 0x8000;
    const int32_t ulo = src.x0 * 65536, uhi = (src.x1 - 1) * 65536;
    const int32_t vlo = src.y0 * 65536, vhi = (src.y1 - 1) * 65536;
#if defined(__SSE2__)
    // four samples a step: their coordinates, weights and texel offsets side by side
    // (the offsets by 16-bit lanes, which hold the rows of any picture this frame keeps)
    if (stride < 32768) {
      __m128i m{};
      if constexpr (Tinted) m = v4::mulOf(mul);
      __m128i U = _mm_add_epi32(_mm_set1_epi32(u), _mm_set_epi32(3 * du, 2 * du, du, 0));
      __m128i V = _mm_add_epi32(_mm_set1_epi32(v), _mm_set_epi32(3 * dv, 2 * dv, dv, 0));
      const __m128i stepU = _mm_set1_epi32(4 * du), stepV = _mm_set1_epi32(4 * dv);
      const __m128i loU = _mm_set1_epi32(ulo), hiU = _mm_set1_epi32(uhi);
      const __m128i loV = _mm_set1_epi32(vlo), hiV = _mm_set1_epi32(vhi);
      const __m128i frac = _mm_set1_epi32(255);
      // x + y * stride, by pairs of 16-bit lanes (pictures are at most 16384 wide)
      const __m128i pitch = _mm_set1_epi32(static_cast<int>(stride << 16) | 1);
      alignas(16) int32_t at[4];
      // the samples whose texels need no clamping to the edges
      int in0 = 0, in1 = n;
      within(u, du, ulo, uhi, in0, in1);
      within(v, dv, vlo, vhi, in0, in1);
      for (; i + 4 <= n; i += 4) {
        __m128i cu = U, cv = V;
        if (i < in0 || i + 4 > in1) {
          cu = v4::clamp32(U, loU, hiU);
          cv = v4::clamp32(V, loV, hiV);
        }
        U = _mm_add_epi32(U, stepU);
        V = _mm_add_epi32(V, stepV);
        const __m128i whole = _mm_packs_epi32(_mm_srai_epi32(cu, 16), _mm_srai_epi32(cv, 16));
        _mm_store_si128(reinterpret_cast<__m128i*>(at),
                        _mm_madd_epi16(_mm_unpacklo_epi16(whole, _mm_srli_si128(whole, 8)), pitch));
        // {left a, left b, right a, right b} on the row above and the row below
        auto row = [&](int a, int b, size_t below) {
          return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[a] + below)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[b] + below)));
        };
        const __m128i top01 = row(0, 1, 0), bottom01 = row(0, 1, stride);
        const __m128i top23 = row(2, 3, 0), bottom23 = row(2, 3, stride);
        if constexpr (M != kSource) {
          // four samples of empty texels draw nothing (the empty margins of turned pictures)
          const __m128i any = _mm_or_si128(_mm_or_si128(top01, bottom01), _mm_or_si128(top23, bottom23));
          if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF) continue;
        }
        __m128i wx01, wx23, wy01, wy23;
        v4::spread(_mm_and_si128(_mm_srli_epi32(cu, 8), frac), wx01, wx23);
        v4::spread(_mm_and_si128(_mm_srli_epi32(cv, 8), frac), wy01, wy23);
        auto pair = [](__m128i top, __m128i bottom, __m128i wx, __m128i wy) {
          const __m128i left = v4::lerp16(v4::lo16(top), v4::lo16(bottom), wy);
          const __m128i right = v4::lerp16(v4::hi16(top), v4::hi16(bottom), wy);
          return v4::lerp16(left, right, wx);
        };
        __m128i s = _mm_packus_epi16(pair(top01, bottom01, wx01, wy01), pair(top23, bottom23, wx23, wy23));
        if constexpr (Tinted) s = v4::tint(s, m);
        v4::put<M>(d + i, s);
      }
      u += i * du;
      v += i * dv;
    }
#endif
    for (; i < n; ++i, u += du, v += dv) {
      const int32_t cu = std::clamp(u, ulo, uhi), cv = std::clamp(v, vlo, vhi);
      const uint32_t* p = base + static_cast<size_t>(cv >> 16) * stride + static_cast<size_t>(cu >> 16);
      uint32_t s = bilinear(p, stride, (static_cast<uint32_t>(cu) >> 8) & 255, (static_cast<uint32_t>(cv) >> 8) & 255);
      if constexpr (Tinted) s = tint(s, mul);
      put<M>(d[i], s);
    }
  } else {
    const int32_t ulo = src.x0 * 65536, uhi = src.x1 * 65536 - 1;
    const int32_t vlo = src.y0 * 65536, vhi = src.y1 * 65536 - 1;
#if defined(__SSE2__)
    {
      __m128i m{};
      if constexpr (Tinted) m = v4::mulOf(mul);
      for (; i + 4 <= n; i += 4) {
        uint32_t t[4];
        for (int k = 0; k < 4; ++k, u += du, v += dv) {
          const int32_t cu = std::clamp(u, ulo, uhi), cv = std::clamp(v, vlo, vhi);
          t[k] = base[static_cast<size_t>(cv >> 16) * stride + static_cast<size_t>(cu >> 16)];
        }
        __m128i s = _mm_set_epi32(static_cast<int>(t[3]), static_cast<int>(t[2]), static_cast<int>(t[1]),
                                  static_cast<int>(t[0]));
        if constexpr (Tinted) s = v4::tint(s, m);
        v4::put<M>(d + i, s);
      }
    }
#endif
    for (; i < n; ++i, u += du, v += dv) {
      const int32_t cu = std::clamp(u, ulo, uhi), cv = std::clamp(v, vlo, vhi);
      uint32_t s = base[static_cast<size_t>(cv >> 16) * stride + static_cast<size_t>(cu >> 16)];
      if constexpr (Tinted) s = tint(s, mul);
      put<M>(d[i], s);
    }
  }
}

using MapRowFn = void (*)(uint32_t*, int, int32_t, int32_t, int32_t, int32_t, const RasterImage&, const RasterBox&,
                          const uint16_t*);
using CopyRowFn = void (*)(uint32_t*, const uint32_t*, int, const uint16_t*);

// The flags are turned into a template instance once per operation, so the pixel loops carry no
// tests for mode, tint or smoothing.
template <int M>
MapRowFn mapFor(bool tinted, bool smooth) {
  if (tinted) return smooth ? &mapRow<M, true, true> : &mapRow<M, true, false>;
  return smooth ? &mapRow<M, false, true> : &mapRow<M, false, false>;
}

// The source flag outranks the blend; fill, draw and map set it for Over alone, so it never
// replaces an additive draw.
int modeOf(const RasterFrame::Op& op) { return op.source ? kSource : (op.blend == RasterBlend::Add ? kAdd : kOver); }

MapRowFn mapFn(const RasterFrame::Op& op) {
  switch (modeOf(op)) {
    case kSource: return mapFor<kSource>(op.tinted, op.smooth);
    case kAdd: return mapFor<kAdd>(op.tinted, op.smooth);
    default: return mapFor<kOver>(op.tinted, op.smooth);
  }
}

CopyRowFn copyFn(const RasterFrame::Op& op) {
  switch (modeOf(op)) {
    case kSource: return op.tinted ? &copyRow<kSource, true> : &copyRow<kSource, false>;
    case kAdd: return op.tinted ? &copyRow<kAdd, true> : &copyRow<kAdd, false>;
    default: return op.tinted ? &copyRow<kOver, true> : &copyRow<kOver, false>;
  }
}

// The integer x with lo <= c + (x + 0.5) d < hi, as [first, last) within [x0, x1).
void span(double c, double d, double lo, double hi, int x0, int x1, int& first, int& last) {
  // A quarter turn ends up here: the cosine of 90 degrees comes out as a tiny number rather than
  // 0, and dividing by it would give useless limits.
  if (std::fabs(d) < 1e-12) {
    // the same texel column (or row) all along: all of the row or none of it
    if (!(c + 0.5 * d >= lo && c + 0.5 * d < hi)) first = last = x0;
    return;
  }
  // Solves for x at both limits. With c = 0, d = 0.5 and the range 0..4, a = -0.5 and b = 7.5,
  // which round up to pixels 0 to 8, the last excluded. With a negative step hi is reached first,
  // hence the swap.
  double a = (lo - c) / d - 0.5, b = (hi - c) / d - 0.5;
  if (d < 0) std::swap(a, b);
  // whole pixels from a (inclusive) to b (exclusive), kept within range before the cast
  a = std::clamp(std::ceil(a), static_cast<double>(x0), static_cast<double>(x1));
  b = std::clamp(std::ceil(b), static_cast<double>(x0), static_cast<double>(x1));
  // The range is narrowed, not replaced, so calling this once for u and once for v leaves the
  // pixels that satisfy both.
  first = std::max(first, static_cast<int>(a));
  last = std::min(last, static_cast<int>(b));
}

// A rectangle with a place and a size of some area.
bool finite(const RasterRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h) && r.w > 0.0f &&
         r.h > 0.0f;
}

int toInt(double v, int lo, int hi) {
  // The negated test also sends NaN to lo. Casting NaN or a value too large for int would be
  // undefined.
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

uint32_t rasterBilinear(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept {
  return bilinear(p, stride, fx, fy);
}

// Gives access to the plain integer version even where rasterBilinear uses SSE2; the two may
// differ slightly, as they round a different number of times.
uint32_t rasterBilinearPortable(const uint32_t* p, size_t stride, uint32_t fx, uint32_t fy) noexcept {
  return bilinearPortable(p, stride, fx, fy);
}

RasterBox RasterBox::meet(const RasterBox& o) const noexcept {
  RasterBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  // Boxes that do not touch would give crossed edges; they become the default box instead.
  if (b.empty()) return {};
  return b;
}

// --- pictures ---

void RasterCoverage::merge(const RasterCoverage& band) noexcept {
  // One band that is not opaque settles the whole, so the coverage merged into must start out
  // opaque or be the first band's own.
  opaque = opaque && band.opaque;
  // An empty band has no meaningful corners, and taking their minimum could stretch the content
  // towards the origin.
  if (band.content.empty()) return;
  if (content.empty()) {
    content = band.content;
    return;
  }
  content = {std::min(content.x0, band.content.x0), std::min(content.y0, band.content.y0),
             std::max(content.x1, band.content.x1), std::max(content.y1, band.content.y1)};
}

// `rows` points at row y0, not at the top of the picture, and `stride` counts pixels. The content
// box is in picture coordinates, so bands scanned apart can be joined with merge.
RasterCoverage scanCoverage(const uint32_t* rows, int width, int y0, int y1, size_t stride) noexcept {
  RasterCoverage c;
  c.opaque = width > 0 && y1 > y0;
  // The box starts inside out, so the first row with content sets all its edges; if none is found
  // it stays so and the content keeps its default.
  int x0 = width, x1 = 0, cy0 = y1, cy1 = y0;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* r = rows + static_cast<size_t>(y - y0) * stride;
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      const uint32_t a = r[x] >> 24;
      if (a != 255) c.opaque = false;
      if (a != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last + 1);
    cy0 = std::min(cy0, y);
    cy1 = y + 1;
  }
  if (x0 < x1 && cy0 < cy1) c.content = {x0, cy0, x1, cy1};
  return c;
}

// One column and one row more than the picture are allocated and zeroed, for the neighbours that
// bilinear reads past the last texel. The side limit keeps 16.16 texel coordinates within int32_t.
// The size of px_ is computed from w_ and h_, so these must be declared before it.
RasterImage::RasterImage(int width, int height)
    : w_(std::clamp(width, 0, 16384)),
      h_(std::clamp(height, 0, 16384)),
      px_(new uint32_t[static_cast<size_t>(w_ + 1) * static_cast<size_t>(h_ + 1)]()) {}

RasterImage RasterImage::adopt(std::unique_ptr<uint32_t[]> padded, int width, int height,
                               const RasterCoverage& coverage) {
  RasterImage img;
  img.w_ = width;
  img.h_ = height;
  img.px_ = std::move(padded);
  img.opaque_ = coverage.opaque && width > 0 && height > 0;
  img.content_ = coverage.content.meet(img.bounds());
  img.findCore();
  return img;
}

void RasterImage::findCore() {
  core_ = {};
  if (opaque_) {
    core_ = bounds();
    return;
  }
  // small pictures hide too little to be worth it
  const RasterBox c = content_;
  if (c.x1 - c.x0 < 16 || c.y1 - c.y0 < 16) return;
  // the run of opaque texels through the content's middle column on each row, then
  // the rows about the middle row whose runs share the widest box
  const int cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
  auto solid = [&](int x, int y) { return (row(y)[x] >> 24) == 255; };
  auto run = [&](int y, int& l, int& r) {
    l = r = cx;
    if (!solid(cx, y)) return;
    while (l > c.x0 && solid(l - 1, y)) --l;
    r = cx + 1;
    while (r < c.x1 && solid(r, y)) ++r;
  };
  int l = 0, r = 0;
  run(cy, l, r);
  if (r - l < 8) return;
  int top = cy, bottom = cy + 1;
  int64_t best = static_cast<int64_t>(r - l);
  RasterBox found{l, cy, r, cy + 1};
  bool up = true, down = true;
  while (up || down) {
    // grow towards the side that keeps the box wider
    int ul = 0, ur = 0, dl = 0, dr = 0;
    if (up && top > c.y0) run(top - 1, ul, ur); else up = false;
    if (down && bottom < c.y1) run(bottom, dl, dr); else down = false;
    const int uw = up ? std::min(r, ur) - std::max(l, ul) : -1, dw = down ? std::min(r, dr) - std::max(l, dl) : -1;
    if (uw < 8 && dw < 8) break;
    if (uw >= dw) {
      --top;
      l = std::max(l, ul);
      r = std::min(r, ur);
    } else {
      ++bottom;
      l = std::max(l, dl);
      r = std::min(r, dr);
    }
    const int64_t area = static_cast<int64_t>(r - l) * (bottom - top);
    if (area > best) {
      best = area;
      found = {l, top, r, bottom};
    }
  }
  if (found.y1 - found.y0 >= 8) core_ = found;
}

RasterImage RasterImage::fromPremultiplied(const uint32_t* argb, int width, int height) {
  // The size may be clamped here, but the source rows are still stepped by the caller's width, so
  // an oversized picture keeps its top left part.
  RasterImage img(width, height);
  for (int y = 0; y < img.h_; ++y)
    std::memcpy(img.row(y), argb + static_cast<size_t>(y) * static_cast<size_t>(width),
                static_cast<size_t>(img.w_) * sizeof(uint32_t));
  img.analyse();
  return img;
}

RasterImage RasterImage::fromRgba(const uint8_t* rgba, int width, int height) {
  RasterImage img(width, height);
  for (int y = 0; y < img.h_; ++y) {
    const uint8_t* s = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    uint32_t* d = img.row(y);
    for (int x = 0; x < img.w_; ++x, s += 4) d[x] = s[3] ? premulArgb(s[0], s[1], s[2], s[3]) : 0;
  }
  img.analyse();
  return img;
}

void RasterImage::setPremultiplied(const uint32_t* argb) {
  for (int y = 0; y < h_; ++y)
    std::memcpy(row(y), argb + static_cast<size_t>(y) * static_cast<size_t>(w_), static_cast<size_t>(w_) * sizeof(uint32_t));
  opaque_ = false;
  content_ = bounds();
  core_ = {};
}

void RasterImage::analyse() {
  const RasterCoverage c = scanCoverage(row(0), w_, 0, h_, static_cast<size_t>(stride()));
  opaque_ = c.opaque;
  content_ = c.content;
  findCore();
}

RasterImage rasterResample(const RasterImage& image, const RasterBox& src, const RasterRect& dst, bool smooth,
                           RasterWorkers* workers) {
  if (!finite(dst) || !(dst.x >= 0.0f && dst.x < 1.0f && dst.y >= 0.0f && dst.y < 1.0f) || !(dst.w < 16384.0f) ||
      !(dst.h < 16384.0f))
    return {};
  RasterImage out(toInt(std::ceil(static_cast<double>(dst.x) + dst.w), 0, 16384),
                  toInt(std::ceil(static_cast<double>(dst.y) + dst.h), 0, 16384));
  // drawn over transparent texels, a sample blends to exactly itself (and an empty
  // one leaves them untouched), so the copy holds the samples as they are
  RasterFrame frame;
  frame.begin(out.row(0), out.width(), out.height(), out.stride() * static_cast<int>(sizeof(uint32_t)));
  frame.draw(image, src, dst, {}, RasterBlend::Over, smooth);
  frame.end(workers);
  out.analyse();
  return out;
}

// --- workers ---

RasterWorkers::RasterWorkers(int threads) {
  // Counting starts at 1 because the thread that calls run works too: four threads mean three in
  // the pool, and one or fewer means none.
  for (int i = 1; i < threads; ++i) pool_.emplace_back([this] { serve(); });
}

RasterWorkers::~RasterWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so a worker cannot test the flag, miss the change and then sleep
    // through the wake-up.
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : pool_) t.join();
}

void RasterWorkers::work(Batch& b) {
  int did = 0;
  // Threads draw the next index from a shared counter, so a quick one simply takes more jobs. The
  // finished jobs are counted locally and added once, under the lock.
  for (int i = b.next++; i < b.count; i = b.next++) {
    (*b.job)(i);
    ++did;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  b.done += did;
  --b.active;
  // Both conditions matter: `done` says the jobs are finished, `active` that no thread still uses
  // the batch. It lives on the stack of run, so it must not be touched once this lock is released.
  if (b.done == b.count && b.active == 0) finished_.notify_all();
}

void RasterWorkers::serve() {
  uint64_t seen = 0;
  for (;;) {
    Batch* b = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // `seen` stops a worker from joining the same batch twice, and the test of batch_ covers one
      // that wakes after the batch has ended.
      wake_.wait(lock, [&] { return stop_ || (batch_ && generation_ != seen); });
      if (stop_) return;
      seen = generation_;
      b = batch_;
      // Joining happens under the same lock as reading batch_, so run cannot return between the
      // two and leave a dangling pointer.
      ++b->active;
    }
    work(*b);
  }
}

// Returns when every job has finished, so `job` and what it captures may live on the caller's
// stack. There is one batch slot, so calls must not overlap or be made from inside a job.
void RasterWorkers::run(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  if (pool_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  Batch b;
  b.job = &job;
  b.count = count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    b.active = 1;  // the caller
    batch_ = &b;
    ++generation_;
  }
  wake_.notify_all();
  work(b);
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return b.done == b.count && b.active == 0; });
  // The wait returns with the mutex held, so no worker can join between the last check and this
  // reset.
  batch_ = nullptr;
}

// --- the frame ---

void RasterFrame::begin(uint32_t* pixels, int width, int height, int pitchBytes) {
  px_ = pixels;
  w_ = pixels ? std::max(0, width) : 0;
  h_ = pixels ? std::max(0, height) : 0;
  pitch_ = static_cast<size_t>(std::max(0, pitchBytes)) / sizeof(uint32_t);
  clip_ = {0, 0, w_, h_};
  ops_.clear();
  counts_ = {};
}

void RasterFrame::setClip(const RasterBox& clip) noexcept { clip_ = clip.meet({0, 0, w_, h_}); }

void RasterFrame::clearClip() noexcept { clip_ = {0, 0, w_, h_}; }

void RasterFrame::record(Op op, const RasterBox& bounds) {
  op.area = bounds.meet(clip_);
  if (op.area.empty()) return;
  if (op.kind == Op::Kind::Copy) ++counts_.copied;
  if (op.kind == Op::Kind::Map) {
    ++counts_.sampled;
    counts_.sampledPixels += static_cast<uint64_t>(op.area.x1 - op.area.x0) * static_cast<uint64_t>(op.area.y1 - op.area.y0);
  }
  ops_.push_back(op);
}

void RasterFrame::clear(uint32_t rgb) {
  Op op;
  op.kind = Op::Kind::Clear;
  op.colour = 0xFF000000u | (rgb & 0xFFFFFFu);
  // Covers the whole frame whatever the clip is, which is why it does not go through record.
  op.area = {0, 0, w_, h_};
  if (!op.area.empty()) ops_.push_back(op);
}

void RasterFrame::fill(const RasterBox& area, RasterTint c, RasterBlend blend) {
  if (c.a == 0) return;
  Op op;
  op.kind = Op::Kind::Fill;
  op.blend = blend;
  op.colour = premulArgb(c.r, c.g, c.b, c.a);
  // An opaque fill hides what is below it, so it can be stored without blending.
  op.source = blend == RasterBlend::Over && c.a == 255;
  record(op, area);
}

namespace {
void setTint(RasterFrame::Op& op, RasterTint t) {
  const uint32_t a = t.a;
  // Alpha is scaled to 0..256, so 255 becomes 256, a multiplication by exactly one, and 128
  // becomes 129.
  op.mul[3] = static_cast<uint16_t>((a * 256 + 127) / 255);
  const uint8_t c[3] = {t.r, t.g, t.b};
  // Colour times alpha is divided by 255 * 255 = 65025, rounded. For a colour channel of 255 this
  // equals mul[3] exactly, so a fade without colour takes the short path in tint.
  for (int i = 0; i < 3; ++i) op.mul[i] = static_cast<uint16_t>((c[i] * a * 256 + 32512) / 65025);
  op.tinted = !t.white();
}
}  // namespace

void RasterFrame::draw(const RasterImage& image, const RasterBox& src0, const RasterRect& dst, RasterTint t,
                       RasterBlend blend, bool smooth) {
  const RasterBox src = src0.meet(image.bounds());
  if (src.empty() || t.a == 0 || !finite(dst)) return;
  const float sw = static_cast<float>(src.x1 - src.x0), sh = static_cast<float>(src.y1 - src.y0);
  if (std::fabs(dst.w - sw) < 1e-3f && std::fabs(dst.h - sh) < 1e-3f && std::fabs(dst.x) < 1e8f &&
      std::fabs(dst.y) < 1e8f) {
    // at its own size: texel for pixel, on whole pixels
    Op op;
    op.kind = Op::Kind::Copy;
    op.blend = blend;
    op.image = &image;
    setTint(op, t);
    op.source = blend == RasterBlend::Over && !op.tinted && image.opaque();
    op.dx = static_cast<int>(std::floor(dst.x + 0.5f)) - src.x0;
    op.dy = static_cast<int>(std::floor(dst.y + 0.5f)) - src.y0;
    const RasterBox drawn = src.meet(image.content());
    const RasterBox core = image.opaqueCore().meet(src);
    op.coreTop = core.y0 + op.dy;
    op.coreBottom = core.empty() ? op.coreTop : core.y1 + op.dy;
    record(op, {drawn.x0 + op.dx, drawn.y0 + op.dy, drawn.x1 + op.dx, drawn.y1 + op.dy});
    return;
  }
  const double ku = sw / static_cast<double>(dst.w), kv = sh / static_cast<double>(dst.h);
  const RasterBox bounds{toInt(std::floor(dst.x), -(1 << 30), 1 << 30), toInt(std::floor(dst.y), -(1 << 30), 1 << 30),
                         toInt(std::ceil(static_cast<double>(dst.x) + dst.w), -(1 << 30), 1 << 30),
                         toInt(std::ceil(static_cast<double>(dst.y) + dst.h), -(1 << 30), 1 << 30)};
  map(image, src, src.x0 - dst.x * ku, ku, 0, src.y0 - dst.y * kv, 0, kv, bounds, t, blend, smooth);
}

void RasterFrame::drawTurned(const RasterImage& image, const RasterBox& src0, const RasterRect& dst, float pivotX,
                             float pivotY, float degrees, bool flipX, bool flipY, RasterTint t, RasterBlend blend,
                             bool smooth) {
  // Whole turns are removed first, so 720 degrees takes the plain path and can still be copied
  // texel for pixel. A degree value that is not finite fails the comparison and is rejected below.
  const float turn = std::fmod(degrees, 360.0f);
  if (!flipX && !flipY && std::fabs(turn) < 1e-3f) {
    draw(image, src0, dst, t, blend, smooth);
    return;
  }
  const RasterBox src = src0.meet(image.bounds());
  if (src.empty() || t.a == 0 || !finite(dst) || !std::isfinite(turn) || !std::isfinite(pivotX) ||
      !std::isfinite(pivotY))
    return;
  const double rad = static_cast<double>(turn) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  // The pivot is given relative to the top left corner of dst.
  const double px = static_cast<double>(dst.x) + pivotX, py = static_cast<double>(dst.y) + pivotY;
  const double sw = src.x1 - src.x0, sh = src.y1 - src.y0;
  // A flip reads the same texels backwards: the step is negative and the coordinate at the near
  // edge of dst is src.x1 or src.y1 instead of the start.
  const double ku = (flipX ? -sw : sw) / dst.w, kv = (flipY ? -sh : sh) / dst.h;
  const double a = flipX ? src.x1 + dst.x * sw / dst.w : src.x0 - dst.x * ku;
  const double b = flipY ? src.y1 + dst.y * sh / dst.h : src.y0 - dst.y * kv;
  // a pixel P comes from the unturned point Q = pivot + R^-1 (P - pivot); y is down,
  // so a turn counter-clockwise on the screen is clockwise in these coordinates
  const double u0 = a + ku * (px - c * px + s * py), dux = ku * c, duy = -ku * s;
  const double v0 = b + kv * (py - s * px - c * py), dvx = kv * s, dvy = kv * c;
  // the turned rectangle's corners give the pixels it may touch
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double qx = dst.x + ((i & 1) ? dst.w : 0.0f) - px, qy = dst.y + ((i & 2) ? dst.h : 0.0f) - py;
    // This is the forward turn, from picture to screen, so the signs of s are opposite to those in
    // the mapping above. The two low bits of i select the corner.
    const double ex = px + qx * c + qy * s, ey = py - qx * s + qy * c;
    x0 = std::min(x0, ex);
    x1 = std::max(x1, ex);
    y0 = std::min(y0, ey);
    y1 = std::max(y1, ey);
  }
  const RasterBox bounds{toInt(std::floor(x0), -(1 << 30), 1 << 30), toInt(std::floor(y0), -(1 << 30), 1 << 30),
                         toInt(std::ceil(x1), -(1 << 30), 1 << 30), toInt(std::ceil(y1), -(1 << 30), 1 << 30)};
  map(image, src, u0, dux, duy, v0, dvx, dvy, bounds, t, blend, smooth);
}

void RasterFrame::map(const RasterImage& image, const RasterBox& src, double u0, double dux, double duy, double v0,
                      double dvx, double dvy, const RasterBox& bounds, RasterTint t, RasterBlend blend, bool smooth) {
  // the empty margins of the picture draw nothing: a texel of them is kept round the
  // content, so the smooth edge still fades out as before
  const RasterBox content = image.content();
  const RasterBox drawn =
      src.meet({content.x0 - 1, content.y0 - 1, content.x1 + 1, content.y1 + 1});
  // a picture squeezed below a thousandth of its size draws nothing (and its steps
  // would not fit the fixed-point stepping)
  const double most = std::max({std::fabs(dux), std::fabs(duy), std::fabs(dvx), std::fabs(dvy)});
  if (drawn.empty() || !(most < 4096.0) || !std::isfinite(u0) || !std::isfinite(v0)) return;
  Op op;
  op.kind = Op::Kind::Map;
  op.blend = blend;
  op.smooth = smooth;
  op.image = &image;
  op.src = drawn;
  setTint(op, t);
  op.source = blend == RasterBlend::Over && !op.tinted && image.opaque();
  op.u0 = u0;
  op.dux = dux;
  op.duy = duy;
  op.v0 = v0;
  op.dvx = dvx;
  op.dvy = dvy;
  op.left = bounds.x0;
  // the pixel rows the opaque texels land on: the core's corners mapped back
  const RasterBox inner = image.opaqueCore().meet(drawn);
  const double det = dux * dvy - duy * dvx;
  if (!inner.empty() && std::fabs(det) > 1e-12) {
    double top = 1e300, bottom = -1e300;
    for (int i = 0; i < 4; ++i) {
      const double cu = ((i & 1) ? inner.x1 : inner.x0) - u0, cv = ((i & 2) ? inner.y1 : inner.y0) - v0;
      // (x + 0.5, y + 0.5) = M^-1 (u - u0, v - v0), M = [dux duy; dvx dvy]
      const double y = (dux * cv - dvx * cu) / det - 0.5;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    op.coreTop = toInt(std::floor(top) - 1, -(1 << 30), 1 << 30);
    op.coreBottom = toInt(std::ceil(bottom) + 2, -(1 << 30), 1 << 30);
  }
  record(op, bounds);
}

namespace {

// Pixels [a, b) of a row.
struct Run {
  int a = 0, b = 0;
  [[nodiscard]] bool empty() const noexcept { return a >= b; }
};

// What later opaque draws cover on a row, kept as one run: a new run joins the one
// kept when they touch, or replaces it when longer.
void cover(Run& kept, Run more) {
  if (more.empty()) return;
  if (kept.empty()) {
    kept = more;
  } else if (more.a <= kept.b && more.b >= kept.a) {
    kept = {std::min(kept.a, more.a), std::max(kept.b, more.b)};
  } else if (more.b - more.a > kept.b - kept.a) {
    kept = more;
  }
}

// The pixels of row y a mapped draw samples: those whose texel lies within the
// draw's texels (span).
void mapSpan(const RasterFrame::Op& op, int y, double lu, double hu, double lv, double hv, int& first, int& last) {
  const double cu = op.u0 + (y + 0.5) * op.duy, cv = op.v0 + (y + 0.5) * op.dvy;
  first = op.area.x0;
  last = op.area.x1;
  span(cu, op.dux, lu, hu, op.area.x0, op.area.x1, first, last);
  span(cv, op.dvx, lv, hv, op.area.x0, op.area.x1, first, last);
}

// The pixels of row y the draw makes fully opaque, whatever was behind them.
Run opaqueRun(const RasterFrame::Op& op, int y) {
  using Kind = RasterFrame::Op::Kind;
  if (op.kind == Kind::Clear || (op.kind == Kind::Fill && op.source)) return {op.area.x0, op.area.x1};
  // an alpha-blended picture keeps its opaque texels opaque unless its tint fades it
  if (op.blend != RasterBlend::Over || op.mul[3] != 256 || !op.image) return {};
  const RasterBox core = op.image->opaqueCore();
  if (core.empty() || y < op.coreTop || y >= op.coreBottom) return {};
  if (op.kind == Kind::Copy) {
    const int ty = y - op.dy;
    if (ty < core.y0 || ty >= core.y1) return {};
    return {std::max(op.area.x0, core.x0 + op.dx), std::min(op.area.x1, core.x1 + op.dx)};
  }
  if (op.kind != Kind::Map) return {};
  const RasterBox inner = core.meet(op.src);
  // every texel a sample there reads is in the core: a smooth sample reads the texel
  // half a texel up and left of it and the next ones, and a quarter of a texel is
  // kept clear of the edges for the fixed-point steps' drift along a row
  const double edge = op.smooth ? 0.75 : 0.25;
  const double lu = inner.x0 + edge, hu = inner.x1 - edge, lv = inner.y0 + edge, hv = inner.y1 - edge;
  if (!(lu < hu) || !(lv < hv)) return {};
  int first = 0, last = 0;
  mapSpan(op, y, lu, hu, lv, hv, first, last);
  return {first, last};
}

}  // namespace

void RasterFrame::runBand(int by0, int by1) const {
  // a few rows at a time, so that what later draws cover is kept for each of them
  constexpr int kRows = 32;
  for (int y = by0; y < by1; y += kRows) drawRows(y, std::min(by1, y + kRows));
}

void RasterFrame::drawRows(int by0, int by1) const {
  // the draws that reach these rows, and for each of them and each row the pixels
  // that draws after it make opaque: those it need not draw
  thread_local std::vector<uint32_t> reach;
  thread_local std::vector<Run> hidden, covered;
  const int rows = by1 - by0;
  reach.clear();
  for (size_t i = 0; i < ops_.size(); ++i)
    if (std::max(by0, ops_[i].area.y0) < std::min(by1, ops_[i].area.y1)) reach.push_back(static_cast<uint32_t>(i));
  // a frame of very many draws on these rows is drawn whole, so that what is kept
  // for them stays small
  constexpr size_t kMostDraws = 8192;
  const bool hiding = reach.size() <= kMostDraws;
  hidden.assign(hiding ? reach.size() * static_cast<size_t>(rows) : 0, Run{});
  covered.assign(static_cast<size_t>(rows), Run{});
  for (size_t after = hiding ? reach.size() : 0; after > 0; --after) {
    const size_t k = after - 1;
    const Op& op = ops_[reach[k]];
    const int y0 = std::max(by0, op.area.y0), y1 = std::min(by1, op.area.y1);
    for (int y = y0; y < y1; ++y) {
      Run& c = covered[static_cast<size_t>(y - by0)];
      hidden[k * static_cast<size_t>(rows) + static_cast<size_t>(y - by0)] = c;
      cover(c, opaqueRun(op, y));
    }
  }
  // draws the pixels [x0, x1) of a row but those hidden, by `piece(from, to)`
  auto shown = [](int x0, int x1, const Run& h, auto&& piece) {
    if (h.empty() || h.b <= x0 || h.a >= x1) {
      piece(x0, x1);
      return;
    }
    if (h.a > x0) piece(x0, h.a);
    if (h.b < x1) piece(h.b, x1);
  };
  for (size_t k = 0; k < reach.size(); ++k) {
    const Op& op = ops_[reach[k]];
    static const Run none;
    const Run* rowsHidden = hiding ? &hidden[k * static_cast<size_t>(rows)] : nullptr;
    auto hide = [&](int y) -> const Run& { return rowsHidden ? rowsHidden[y - by0] : none; };
    const int y0 = std::max(by0, op.area.y0), y1 = std::min(by1, op.area.y1);
    const int x0 = op.area.x0, x1 = op.area.x1;
    switch (op.kind) {
      case Op::Kind::Clear:
        for (int y = y0; y < y1; ++y) {
          uint32_t* d = px_ + static_cast<size_t>(y) * pitch_;
          shown(x0, x1, hide(y), [&](int a, int b) { fillRow<kSource>(d + a, b - a, op.colour); });
        }
        break;
      case Op::Kind::Fill: {
        const int m = modeOf(op);
        for (int y = y0; y < y1; ++y) {
          uint32_t* d = px_ + static_cast<size_t>(y) * pitch_;
          shown(x0, x1, hide(y), [&](int a, int b) {
            if (m == kSource)
              fillRow<kSource>(d + a, b - a, op.colour);
            else if (m == kAdd)
              fillRow<kAdd>(d + a, b - a, op.colour);
            else
              fillRow<kOver>(d + a, b - a, op.colour);
          });
        }
        break;
      }
      case Op::Kind::Copy: {
        const CopyRowFn fn = copyFn(op);
        for (int y = y0; y < y1; ++y) {
          uint32_t* d = px_ + static_cast<size_t>(y) * pitch_;
          const uint32_t* s = op.image->row(y - op.dy);
          shown(x0, x1, hide(y), [&](int a, int b) { fn(d + a, s + (a - op.dx), b - a, op.mul); });
        }
        break;
      }
      case Op::Kind::Map: {
        const MapRowFn fn = mapFn(op);
        const double lu = op.src.x0, hu = op.src.x1, lv = op.src.y0, hv = op.src.y1;
        const auto du = static_cast<int32_t>(std::lround(op.dux * 65536.0));
        const auto dv = static_cast<int32_t>(std::lround(op.dvx * 65536.0));
        // an unturned draw steps through its texels from its own left pixel, wherever a
        // clip or the frame's edge cuts it, so that a copy of it made by rasterResample
        // gives its very pixels
        const bool upright = op.duy == 0 && op.dvx == 0;
        for (int y = y0; y < y1; ++y) {
          int first = x0, last = x1;
          mapSpan(op, y, lu, hu, lv, hv, first, last);
          if (first >= last) continue;
          const double cu = op.u0 + (y + 0.5) * op.duy, cv = op.v0 + (y + 0.5) * op.dvy;
          const double u = cu + (first + 0.5) * op.dux, v = cv + (first + 0.5) * op.dvx;
          int64_t fu = roundToInt(u * 65536.0);
          if (upright && first > op.left && first - op.left <= 16384) {
            const int64_t from = roundToInt((cu + (op.left + 0.5) * op.dux) * 65536.0);
            fu = from + static_cast<int64_t>(first - op.left) * du;
          }
          const int64_t fv = roundToInt(v * 65536.0);
          uint32_t* d = px_ + static_cast<size_t>(y) * pitch_;
          // a piece past the hidden pixels steps on from the row's first sample, as
          // the whole row would
          shown(first, last, hide(y), [&](int a, int b) {
            fn(d + a, b - a, static_cast<int32_t>(fu + static_cast<int64_t>(a - first) * du),
               static_cast<int32_t>(fv + static_cast<int64_t>(a - first) * dv), du, dv, *op.image, op.src, op.mul);
          });
        }
        break;
      }
    }
  }
}

void RasterFrame::end(RasterWorkers* workers) {
  if (ops_.empty() || h_ <= 0) return;
  const int threads = workers ? workers->threads() : 1;
  if (threads <= 1) {
    runBand(0, h_);
  } else {
    // bands a few times more than threads, so that a busy band does not hold the rest
    const int rows = std::max(8, (h_ + threads * 6 - 1) / (threads * 6));
    const int bands = (h_ + rows - 1) / rows;
    workers->run(bands, [&](int i) { runBand(i * rows, std::min(h_, (i + 1) * rows)); });
  }
  // Runs after all bands are done, since run waits for them. From here on the list no longer
  // refers to any picture.
  ops_.clear();
}

}  // namespace front
