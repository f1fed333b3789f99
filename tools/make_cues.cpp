// Writes the programs' seven WAV cues (16-bit PCM, mono) into the folder given as the
// argument. Each cue is a few soft-edged tones, so none of them clicks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 44100;
constexpr double Peak = 0.7; // about -3 dB full scale

// One tone: a fundamental with a few harmonics, rising smoothly and dying away.
struct Tone {
    double start;                  // seconds
    double frequency;              // Hz
    double length;                 // seconds, release included
    double level;                  // relative loudness
    double attack;                 // seconds
    double decay;                  // exponential decay rate per second (0: held)
    std::vector<double> harmonics; // weights of the 2nd, 3rd, ... partials
};

struct Cue {
    const char *name;
    std::vector<Tone> tones;
};

double envelope(const Tone &tone, double t) {
    if (t < 0 || t >= tone.length)
        return 0;
    // Raised-cosine edges start and end every tone at zero: no clicks.
    const double release = std::min(0.05, tone.length / 3);
    double gain = std::exp(-tone.decay * t);
    if (t < tone.attack)
        gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * t / tone.attack);
    if (t > tone.length - release)
        gain *= 0.5 + 0.5 * std::cos(std::numbers::pi * (t - (tone.length - release)) / release);
    return gain;
}

double sampleOf(const Tone &tone, double t) {
    const double gain = envelope(tone, t - tone.start);
    if (gain == 0)
        return 0;
    const double phase = 2 * std::numbers::pi * tone.frequency * (t - tone.start);
    double value = std::sin(phase);
    for (std::size_t i = 0; i < tone.harmonics.size(); ++i)
        value += tone.harmonics[i] * std::sin(phase * double(i + 2));
    return tone.level * gain * value;
}

std::vector<std::int16_t> render(const Cue &cue) {
    double end = 0;
    for (const Tone &tone : cue.tones)
        end = std::max(end, tone.start + tone.length);
    std::vector<double> mix(static_cast<std::size_t>(end * SampleRate) + 1);
    double loudest = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const double t = double(i) / SampleRate;
        for (const Tone &tone : cue.tones)
            mix[i] += sampleOf(tone, t);
        loudest = std::max(loudest, std::abs(mix[i]));
    }
    std::vector<std::int16_t> samples(mix.size());
    const double scale = loudest > 0 ? Peak * 32767 / loudest : 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
    return samples;
}

void putLittleEndian(std::string &out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool writeWav(const std::string &path, const std::vector<std::int16_t> &samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);             // format chunk size
    putLittleEndian(out, 1, 2);              // PCM
    putLittleEndian(out, 1, 2);              // mono
    putLittleEndian(out, SampleRate, 4);     // samples per second
    putLittleEndian(out, SampleRate * 2, 4); // bytes per second
    putLittleEndian(out, 2, 2);              // bytes per frame
    putLittleEndian(out, 16, 2);             // bits per sample
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    for (const std::int16_t sample : samples)
        putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return bool(file);
}

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A rising arpeggio that ends in a held chord.
std::vector<Tone> fanfare(const std::vector<int> &notes, double step, double hold,
                          std::vector<double> harmonics) {
    std::vector<Tone> tones;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = step * double(i);
        const double length = hold + step * double(notes.size() - 1 - i);
        tones.push_back({start, note(notes[i]), length, 1.0, 0.012, 1.6, harmonics});
    }
    return tones;
}

std::vector<Cue> cues() {
    const std::vector<double> bright{0.35, 0.18, 0.08};
    const std::vector<double> mellow{0.2, 0.05};
    const std::vector<double> bell{0.0, 0.25, 0.0, 0.1};
    return {
        // A soft, very short tap.
        {"press.wav", {{0, 1046.5, 0.07, 1.0, 0.004, 45, {0.15}}}},
        // Shorter and higher still: the hover tick.
        {"click.wav", {{0, 1760, 0.04, 1.0, 0.003, 70, {0.1}}}},
        // C major rising to the octave: the Counter-Strike joins.
        {"tada.wav", fanfare({3, 7, 10, 15}, 0.07, 0.75, bright)},
        // D major, a little quicker: Call of Duty.
        {"tada2.wav", fanfare({5, 9, 12, 17}, 0.055, 0.7, bright)},
        // E major with a rounder sound and a fifth on top: the other games.
        {"tada3.wav", fanfare({7, 11, 14, 19, 26}, 0.06, 0.8, mellow)},
        // A slow, bell-like welcome.
        {"firstrun.wav",
         {{0.0, note(10), 1.3, 0.8, 0.02, 2.2, bell},
          {0.28, note(15), 1.1, 0.8, 0.02, 2.2, bell},
          {0.56, note(19), 1.2, 0.9, 0.02, 2.0, bell}}},
        // Two low tones, falling.
        {"error.wav",
         {{0.0, note(-5), 0.22, 1.0, 0.01, 3, {0.3, 0.15}},
          {0.24, note(-10), 0.34, 1.0, 0.01, 3, {0.3, 0.15}}}},
    };
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const Cue &cue : cues()) {
        const std::string path = folder + "/" + cue.name;
        if (!writeWav(path, render(cue))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
