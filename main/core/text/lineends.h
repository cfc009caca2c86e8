#pragma once
// Finding line ends fast: catalogs are read a line at a time by many routines.
#include <QByteArrayView>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuv {

// The first CR or LF in [p, end), or end: sixteen bytes at a time where the
// processor allows.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask) return p + __builtin_ctz(unsigned(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

// The first line of a span that may run on into further lines.
inline QByteArrayView CutAtLineEnd(QByteArrayView span) {
  return span.first(FindLineEnd(span.data(), span.data() + span.size()) - span.data());
}

}  // namespace zuv
