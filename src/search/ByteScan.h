#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes a hit may begin with, and the quickest way to find the next one:
// memchr for one, a vector compare for up to four, a table for more.
class ByteSet {
public:
    void add(unsigned char byte)
    {
        if (m_has[byte])
            return;
        m_has[byte] = true;
        if (m_count < int(m_few.size()))
            m_few[size_t(m_count)] = byte;
        ++m_count;
    }
    bool has(unsigned char byte) const { return m_has[byte]; }
    bool isEmpty() const { return m_count == 0; }

    // The first byte of the set in [from, end), or end.
    const unsigned char *findIn(const unsigned char *from, const unsigned char *end) const
    {
        if (m_count == 0)
            return end;
        if (m_count == 1) {
            const void *hit = std::memchr(from, m_few[0], size_t(end - from));
            return hit ? static_cast<const unsigned char *>(hit) : end;
        }
#if defined(__SSE2__)
        if (m_count <= int(m_few.size()))
            from = skipVectors(from, end);
#endif
        while (from < end && !m_has[*from])
            ++from;
        return from;
    }

    // visit(p) for every byte of the set in [from, end), in order, until it
    // returns false. Dense hits cost a bit test each, not a new search.
    template <typename Visit>
    void forEachIn(const unsigned char *from, const unsigned char *end, Visit &&visit) const
    {
        if (m_count == 0)
            return;
#if defined(__SSE2__)
        if (m_count > 1 && m_count <= int(m_few.size())) {
            const Probes probes = this->probes();
            for (; end - from >= 16; from += 16) {
                for (unsigned mask = hitsIn(from, probes); mask != 0; mask &= mask - 1) {
                    if (!visit(from + __builtin_ctz(mask)))
                        return;
                }
            }
        }
#endif
        for (const unsigned char *p = findIn(from, end); p < end; p = findIn(p + 1, end)) {
            if (!visit(p))
                return;
        }
    }

private:
#if defined(__SSE2__)
    struct Probes {
        __m128i byte[4];
    };
    Probes probes() const
    {
        Probes probes;
        for (int i = 0; i < 4; ++i)
            probes.byte[i] = _mm_set1_epi8(char(m_few[size_t(i < m_count ? i : 0)]));
        return probes;
    }
    static unsigned hitsIn(const unsigned char *from, const Probes &probes)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, probes.byte[0]), _mm_cmpeq_epi8(block, probes.byte[1]));
        hits = _mm_or_si128(hits,
                            _mm_or_si128(_mm_cmpeq_epi8(block, probes.byte[2]), _mm_cmpeq_epi8(block, probes.byte[3])));
        return unsigned(_mm_movemask_epi8(hits));
    }

    // Skips 16 bytes at a time while none of them is in the set.
    const unsigned char *skipVectors(const unsigned char *from, const unsigned char *end) const
    {
        const Probes probes = this->probes();
        for (; end - from >= 16; from += 16) {
            if (const unsigned mask = hitsIn(from, probes); mask != 0)
                return from + __builtin_ctz(mask);
        }
        return from;
    }
#endif

    std::array<bool, 256> m_has{};
    std::array<unsigned char, 4> m_few{};
    int m_count = 0;
};
