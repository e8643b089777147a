#include "wav.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace siteart {

namespace {

void u32(QByteArray &b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

void u16(QByteArray &b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

} // namespace

QByteArray synthesiseWhoosh()
{
    constexpr int Rate = 22050;
    constexpr double Seconds = 0.65;
    const int count = int(Rate * Seconds);

    // A fixed seed: the file is the same on every build.
    quint32 seed = 0x2545F491u;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) * 2.0 - 1.0;
    };

    // State-variable filter, band-pass output.
    double low = 0, band = 0;
    std::vector<double> samples(size_t(count), 0.0);
    double peak = 1e-9;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        // Up from 250 Hz to 2.8 kHz and half way back: the swish of something passing by.
        const double sweep = std::sin(std::numbers::pi * std::min(1.0, t * 1.25));
        const double centre = 250.0 + 2550.0 * sweep * sweep;
        const double f = 2.0 * std::sin(std::numbers::pi * centre / Rate);
        const double q = 0.45;
        low += f * band;
        const double high = noise() - low - q * band;
        band += f * high;
        const double envelope = t < 0.18 ? std::pow(t / 0.18, 1.5) : std::exp(-(t - 0.18) * 6.5);
        samples[size_t(i)] = band * envelope;
        peak = std::max(peak, std::abs(samples[size_t(i)]));
    }

    QByteArray pcm;
    pcm.reserve(count * 2);
    for (double s : samples)
        u16(pcm, quint16(qint16(std::lround(s / peak * 0.7 * 32767.0))));

    QByteArray wav("RIFF");
    u32(wav, quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(wav, 16);        // format chunk size
    u16(wav, 1);         // PCM
    u16(wav, 1);         // mono
    u32(wav, Rate);
    u32(wav, Rate * 2);  // bytes per second
    u16(wav, 2);         // block align
    u16(wav, 16);        // bits per sample
    wav.append("data");
    u32(wav, quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

} // namespace siteart
