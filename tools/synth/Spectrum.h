// Spectral helpers for the sample measurements: an in-place radix-2 FFT, windows, the magnitude of a
// windowed signal at any frequency, and the peak of a windowed spectrum refined to a small fraction of a bin.
#pragma once
#include <complex>
#include <vector>

namespace synth {

// In-place FFT; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a);

// Smallest power of two >= n.
size_t powerOfTwoAtLeast(size_t n);

// Window values of length n (symmetric).
std::vector<double> hannWindow(size_t n);
std::vector<double> blackmanHarrisWindow(size_t n);

// Squared magnitude of the DFT of `xw` (already windowed) at `hz`.
double toneMagnitude(const std::vector<double>& xw, double hz, int sampleRate);

// Frequency (Hz) of the strongest component of windowed `xw` between `loHz` and `hiHz`: the largest bin of
// a zero-padded FFT (given as squared magnitudes `power`, `fftSize` points), refined by golden-section search.
double refinePeak(const std::vector<double>& xw, const std::vector<double>& power, size_t fftSize, double loHz,
                  double hiHz, int sampleRate);

// Frequency of the largest DFT magnitude of `xw` in [aHz, bHz] (one peak assumed), by `steps` golden-section steps.
double strongestBetween(const std::vector<double>& xw, double aHz, double bHz, int sampleRate, int steps);

// Squared magnitudes of the zero-padded FFT (fftSize points) of `xw`, bins 0 .. fftSize / 2.
std::vector<double> powerSpectrum(const std::vector<double>& xw, size_t fftSize);

}  // namespace synth
