// The frequency content of the show's music, for the tools and tests that look at it: an in-place radix-2
// FFT. Nothing here reads, plays or keeps anything.
#pragma once

#include <complex>
#include <vector>

namespace synth {

// The discrete Fourier transform of `a`, in place; a.size() must be a power of two.
void fft(std::vector<std::complex<float>>& a);

}  // namespace synth
