/*
 * Computes a forward, unscaled Fourier transform in place: values are swapped into bit-reversed
 * order, then merged in blocks of doubling length.
 */
#include "fourier.h"

namespace synth {

void fft(std::vector<std::complex<float>>& a) {
    const std::size_t n = a.size();
    // j counts with its bits mirrored: for n of 8 it runs 4, 2, 6, 1, 5, 3, 7.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Swapping only when i < j keeps a pair from being swapped back.
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<float> step = std::polar(1.0f, -6.2831853f / float(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<float> w(1.0f, 0.0f);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<float> even = a[start + k];
                const std::complex<float> odd = a[start + k + length / 2] * w;
                a[start + k] = even + odd;
                a[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

}  // namespace synth
