// The game's sounds, synthesised and encoded: WAV by hand, Ogg Vorbis with libvorbisenc and
// MP3 with LAME. Loops are built from whole periods so that they join without a click.
#include "Gen.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gen {

namespace {

// Computes the game's sounds as mono buffers of doubles at this one rate, levels them with
// normalise and passes each to one of three encoders. The synthesis functions take no input and
// seed Random with constants, so the samples depend on the code alone. generateSounds pairs each
// sound with its file and format. Buffer lengths, oscillator steps and the rates given to the
// encoders follow this constant, but plain smoothing factors such as 0.08 in footstep are per
// sample, so that noise changes its tone if the rate changes.
constexpr int rate = 44100;
using Samples = std::vector<double>;

// Scales the buffer so that its loudest sample, of either sign, lands on peak. Silence stays as it
// is, because dividing by a zero top would fill it with NaN. Keep peak at 1 or below, since toPcm
// clips whatever lies beyond.
void normalise(Samples& s, double peak) {
    double top = 0;
    for (double v : s) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (double& v : s) v *= peak / top;
}

std::vector<short> toPcm(const Samples& s) {
    std::vector<short> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i) pcm[i] = short(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767.0));
    return pcm;
}

bool writeWav(const std::string& path, const Samples& s) {
    const std::vector<short> pcm = toPcm(s);
    std::vector<std::uint8_t> out;
    // Bytes go out lowest first by shifting, so the file is little-endian whatever the host's byte
    // order.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { out.push_back(std::uint8_t(v)); out.push_back(std::uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t bytes = std::uint32_t(pcm.size() * 2);
    // The 36 counts what follows the size field apart from the samples: 4 bytes of WAVE, 24 of the
    // fmt chunk and 8 of the data chunk's head. The 11025 samples of the footstep give 22050 data
    // bytes and a RIFF size of 22086.
    tag("RIFF"); u32(36 + bytes); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(bytes);
    for (short v : pcm) u16(std::uint16_t(v));
    return writeFile(path, out);
}

// Runs the samples through libvorbis in stages: analysis blocks become packets, packets gather in
// the Ogg stream, and finished pages are appended to out. The file is written in one go after the
// encoder has been torn down.
bool writeOgg(const std::string& path, const Samples& s, std::uint32_t serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, 0.3f) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "brelt-contentgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial)); // a fixed serial keeps the bytes reproducible
    std::string out;
    ogg_page page;
    ogg_packet packet;
    auto writePage = [&] { out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
                           out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len)); };

    // A Vorbis decoder needs these three packets, in this order, before it can read audio. They
    // are flushed rather than paged out normally, so that the first audio packet starts on a new
    // page.
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page)) writePage();

    const size_t chunk = 4096;
    for (size_t offset = 0; offset <= s.size(); offset += chunk) {
        const size_t count = std::min(chunk, s.size() - std::min(offset, s.size()));
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder owns this buffer and wants planar floats, one array for each channel;
            // with one channel only buffer[0] exists. It must be requested anew for each chunk,
            // before the matching call that reports how much was written.
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i) buffer[0][i] = float(s[offset + i]);
            vorbis_analysis_wrote(&dsp, int(count));
        }
        // One chunk may complete several blocks or none, so each level is drained until it has
        // nothing more to give. Packets left in the stream wait for a page to fill up.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) writePage();
            }
        }
        if (count == 0) break;
    }
    while (ogg_stream_flush(&stream, &page)) writePage();
    // Torn down in the reverse order of setup, since the block refers to the dsp state and the dsp
    // state to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return writeFile(path, out);
}

// Encodes the whole sound in one call at a constant 128 kbit/s. The handle from lame_init belongs
// to this function and has to be closed on each way out.
bool writeMp3(const std::string& path, const Samples& s) {
    lame_global_flags* lame = lame_init();
    if (!lame) return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    // Without this LAME reserves a leading tag frame, which has to be filled in after encoding;
    // here the output is only ever appended.
    lame_set_bWriteVbrTag(lame, 0);
    lame_set_quality(lame, 2);
    // Takes the settings above into effect, so they must all be made before it.
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    std::vector<short> pcm = toPcm(s);
    // Sized for both calls below, because the flush writes behind the encoded data into the same
    // buffer.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 8192);
    // The same samples serve as left and right; in mono mode one channel is encoded.
    int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    int total = std::max(written, 0);
    written = lame_encode_flush(lame, out.data() + total, int(out.size()) - total);
    total += std::max(written, 0);
    lame_close(lame);
    out.resize(size_t(total));
    return writeFile(path, std::vector<std::uint8_t>(out.begin(), out.end()));
}

// Band-limited noise that loops without a click: filtered noise whose last part is
// cross-faded into its beginning. `tilt` darkens it (0 is flat within the band).
Samples periodicNoise(double seconds, double lowHz, double highHz, double tilt, std::uint64_t seed) {
    // Makes a quarter second more than the loop needs, as material for the cross-fade. The sound
    // must be at least that long, or the fade would run past the end of s; the shortest caller
    // asks for 1.6 seconds.
    const size_t n = size_t(seconds * rate), fade = size_t(0.25 * rate);
    Random random(seed);
    // Band pass from two one-pole filters; the tilt adds more of the low band.
    const double a = 1.0 - std::exp(-2 * M_PI * highHz / rate), b = 1.0 - std::exp(-2 * M_PI * lowHz / rate);
    double lowPassed = 0.0, floor = 0.0;
    Samples raw(n + fade);
    for (size_t i = 0; i < n + fade + rate; ++i) { // the first second settles the filters
        lowPassed += a * (random.range(-1, 1) - lowPassed);
        floor += b * (lowPassed - floor);
        // The difference of the two filters is the band itself, and floor is what lies below it. A
        // tilt of 0 leaves only the band, while 0.8 adds the low part back at 3.2 times its
        // strength.
        const double v = (lowPassed - floor) + tilt * floor * 4.0;
        if (i >= size_t(rate)) raw[i - size_t(rate)] = v;
    }
    Samples s(raw.begin(), raw.begin() + long(n));
    for (size_t i = 0; i < fade; ++i) {
        const double t = double(i) / double(fade);
        // At i = 0 the result is raw[n], the sample that followed raw[n - 1] in the noise, so the
        // jump from the last sample to the first is an ordinary step. By the end of the fade it
        // has moved over to raw[i].
        s[i] = raw[i] * t + raw[n + i] * (1.0 - t);
    }
    return s;
}

Samples music() {
    const double seconds = 40.0;
    const size_t n = size_t(seconds * rate);
    Samples s(n, 0.0);
    // A low minor drone whose voices swell on periods that divide the loop.
    const double voices[][3] = {{55.0, 0.5, 20.0}, {65.5, 0.25, 10.0}, {82.5, 0.3, 8.0}, {110.0, 0.12, 40.0},
                                {130.75, 0.08, 5.0}, {41.25, 0.35, 40.0}};
    // The columns are frequency in Hz, level and swell period in seconds. A voice joins cleanly
    // only if it fits the 40 seconds a whole number of times: 65.5 Hz makes 2620 cycles and 130.75
    // Hz makes 5230. New frequencies must therefore be multiples of 0.025 Hz.
    for (const auto& v : voices) {
        const double w = 2 * M_PI * v[0] / rate, lfo = 2 * M_PI / (v[2] * rate);
        for (size_t i = 0; i < n; ++i)
            s[i] += v[1] * (0.6 + 0.4 * std::sin(lfo * double(i))) * std::sin(w * double(i));
    }
    // Wind: quiet band noise, also periodic in the loop.
    const Samples wind = periodicNoise(seconds, 150.0, 900.0, 1.2, 7);
    // Dividing by the peak makes 0.25 the wind's true level, whatever gain the filters left.
    double windPeak = 0;
    for (double v : wind) windPeak = std::max(windPeak, std::fabs(v));
    for (size_t i = 0; i < n; ++i) {
        const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * double(i) / (20.0 * rate));
        s[i] += 0.25 * swell * wind[i] / windPeak;
    }
    // Distant bell strikes whose tails wrap round the loop's end.
    const double strikes[][2] = {{3.0, 440.0}, {13.5, 392.0}, {24.0, 466.2}, {33.0, 349.2}};
    for (const auto& strike : strikes) {
        // Six seconds let the envelope fall to about 0.0045 before the strike is cut off. The
        // index wraps so that a strike later than 34 s would go on at the loop's start; the last
        // one here starts at 33 s and ends at 39 s.
        for (size_t k = 0; k < size_t(6.0 * rate); ++k) {
            const double t = double(k) / rate;
            const double env = std::exp(-t * 0.9) * std::min(1.0, t * 200.0);
            const double v = env * (std::sin(2 * M_PI * strike[1] * t) + 0.4 * std::sin(2 * M_PI * strike[1] * 2.76 * t));
            s[(size_t(strike[0] * rate) + k) % n] += 0.18 * v;
        }
    }
    normalise(s, 0.7);
    return s;
}

Samples rumble() {
    Samples s = periodicNoise(4.0, 25.0, 180.0, 1.0, 3);
    const size_t n = s.size();
    // The swell takes 2 seconds and so runs exactly twice in the 4-second loop, between half and
    // full strength.
    for (size_t i = 0; i < n; ++i) s[i] *= 0.75 + 0.25 * std::sin(2 * M_PI * double(i) / (2.0 * rate));
    normalise(s, 0.85);
    return s;
}

Samples breathing() {
    const double seconds = 3.2;
    Samples air = periodicNoise(seconds, 250.0, 2200.0, 0.8, 5);
    const size_t n = air.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double env = 0.0;
        // The breath in lasts 1.2 s and the breath out 1.6 s, each a squared sine that starts and
        // ends at zero. The remaining 0.4 s stay silent, so the loop joins in silence.
        if (t < 1.2) env = std::pow(std::sin(M_PI * t / 1.2), 2.0) * 0.8;                  // in
        else if (t < 2.8) env = std::pow(std::sin(M_PI * (t - 1.2) / 1.6), 2.0);            // out
        air[i] *= env;
    }
    normalise(air, 0.8);
    return air;
}

Samples footstep() {
    const size_t n = size_t(0.25 * rate);
    Samples s(n);
    Random random(9);
    double low = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        low += 0.08 * (random.range(-1, 1) - low); // soft, scuffing noise
        // The last factor rises over half a millisecond, about 22 samples, so that the noise does
        // not start with a jump. The decay is down to about 0.0006 at the end.
        s[i] = std::exp(-t * 30.0) * (0.8 * std::sin(2 * M_PI * 70.0 * t) + 2.5 * low) * std::min(1.0, t * 2000.0);
    }
    normalise(s, 0.8);
    return s;
}

Samples gunshot() {
    const size_t n = size_t(0.6 * rate);
    Samples s(n);
    Random random(13);
    double body = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // No attack ramp here, unlike in footstep: the crack has its full force from the first
        // sample.
        const double crack = random.range(-1, 1) * std::exp(-t * 60.0);
        body += 0.15 * (random.range(-1, 1) - body);
        // The pitch at time t is 55 * (1 - t) Hz, the derivative of the phase, so it slides from
        // 55 Hz to 22 Hz at 0.6 s.
        const double boom = std::sin(2 * M_PI * 55.0 * t * (1.0 - 0.5 * t)) * std::exp(-t * 9.0);
        s[i] = crack + 1.5 * body * std::exp(-t * 12.0) + 0.8 * boom;
    }
    normalise(s, 0.9);
    return s;
}

// A shot creature falls: a falling moan that breaks off, and a soft thud as it meets the floor.
Samples creatureFalls() {
    const size_t n = size_t(0.7 * rate);
    Samples s(n);
    Random random(21);
    double rough = 0.0, phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        rough += 0.05 * (random.range(-1, 1) - rough);
        // The phase is summed step by step because the pitch changes, from 220 Hz to 80 Hz at 0.7
        // s. Multiplying the current pitch by t instead would make it fall twice as fast.
        phase += 2 * M_PI * (220.0 - 200.0 * t) / rate;
        const double moan = (std::sin(phase) + 0.4 * std::sin(2.02 * phase)) * std::exp(-t * 5.0) * std::min(1.0, t * 200.0);
        const double afterThud = t - 0.45;
        // Silent until 0.45 s. The rough noise is filtered from the start, so it is already
        // settled when the thud uses it.
        const double thud = afterThud > 0 ? (std::sin(2 * M_PI * 60.0 * afterThud) + 3.0 * rough) * std::exp(-afterThud * 25.0) : 0.0;
        s[i] = 0.7 * moan + thud;
    }
    normalise(s, 0.8);
    return s;
}

// The player is hurt: a dull blow and a short, breathy grunt.
Samples hurt() {
    const size_t n = size_t(0.35 * rate);
    Samples s(n);
    Random random(33);
    double air = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        air += 0.2 * (random.range(-1, 1) - air);
        const double blow = std::sin(2 * M_PI * 90.0 * t) * std::exp(-t * 30.0);
        // The half sine closes at 0.3 s and the min holds it there, so the grunt is silent for the
        // last 0.05 s. The ramp over the first 25 ms lets the blow be heard first.
        const double grunt = (std::sin(2 * M_PI * 140.0 * t) * 0.6 + air) * std::sin(M_PI * std::min(1.0, t / 0.3)) *
                             std::min(1.0, t * 40.0);
        s[i] = blow + 0.8 * grunt;
    }
    normalise(s, 0.8);
    return s;
}

// A creature chasing, looped while it comes: a low, rough growl that swells and ebbs, and its
// dragging steps, four to the loop, built from whole periods so that the loop joins cleanly.
Samples creatureComes() {
    const double seconds = 1.6;
    Samples s = periodicNoise(seconds, 70.0, 420.0, 0.6, 41);
    const size_t n = s.size();
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    Random random(43);
    double scrape = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The growl: the noise voiced by a throat at 62.5 Hz (100 periods in the loop), swelling
        // twice in the loop.
        const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 2.0 * t / seconds);
        // 62.5 Hz fits the 1.6 seconds exactly 100 times; another pitch must also give a whole
        // number of cycles.
        const double throat = 0.6 + 0.4 * std::sin(2 * M_PI * 62.5 * t);
        double v = 0.8 * swell * throat * s[i] / peak;
        // A step every 0.4 s: a thud and a short scrape.
        const double sinceStep = std::fmod(t, seconds / 4.0);
        scrape += 0.1 * (random.range(-1, 1) - scrape);
        // By the next step, 0.4 s on, the decay has reached about 0.00015, so the restart of
        // sinceStep is not heard as a cut, at the loop's end either.
        v += (0.9 * std::sin(2 * M_PI * 55.0 * sinceStep) + 2.0 * scrape) * std::exp(-sinceStep * 22.0) *
             std::min(1.0, sinceStep * 1500.0);
        s[i] = v;
    }
    normalise(s, 0.8);
    return s;
}

// A shot striking a wall or a crate: a sharp crack and a short ring of stone.
Samples shotStrikes() {
    const size_t n = size_t(0.3 * rate);
    Samples s(n);
    Random random(51);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double crack = random.range(-1, 1) * std::exp(-t * 90.0);
        // The two tones are not in a whole-number ratio, which gives a hard ring rather than a
        // musical note. It outlasts the crack, whose decay is about three times as fast.
        const double ring = (std::sin(2 * M_PI * 1850.0 * t) + 0.5 * std::sin(2 * M_PI * 2730.0 * t)) * std::exp(-t * 28.0);
        s[i] = (crack + 0.35 * ring) * std::min(1.0, t * 4000.0);
    }
    normalise(s, 0.8);
    return s;
}

} // namespace

// The chain stops at the first failure: later sounds are then not even synthesised, while files
// already written stay. The Ogg serials are constants so that repeated runs give the same stream
// headers.
bool generateSounds(const std::string& outDir) {
    const std::string dir = outDir + "/Sounds/";
    return writeOgg(dir + "music.ogg", music(), 0x6272656c) && writeMp3(dir + "gunfire.mp3", gunshot()) &&
           writeWav(dir + "footstep.wav", footstep()) && writeOgg(dir + "darkness.ogg", rumble(), 0x6461726b) &&
           writeOgg(dir + "breathing.ogg", breathing(), 0x62726561) && writeWav(dir + "fall.wav", creatureFalls()) &&
           writeWav(dir + "hurt.wav", hurt()) && writeWav(dir + "creature.wav", creatureComes()) &&
           writeWav(dir + "strike.wav", shotStrikes());
}

} // namespace gen
