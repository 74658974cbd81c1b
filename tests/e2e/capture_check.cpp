// Renders the sound the trainer must play for a file test, and checks a capture of what it played.
//
//   capture_check render FILE SPEED SPACING PITCH VOLUME EXPECTED.raw
//       Builds the test text of FILE as the file test does (no preamble), renders every character
//       at the given control positions and writes the samples (raw s16le) to EXPECTED.raw, and
//       the first sample of each character to EXPECTED.raw.starts. Prints the duration [ms].
//   capture_check compare EXPECTED.raw CAPTURE.raw
//       The capture must hold the expected sound exactly once, sample for sample, with no gap:
//       from its first nonzero sample to the expected sound's last nonzero sample.
//   capture_check whole EXPECTED.raw CAPTURE.raw
//       The capture must hold the expected sound over its whole length, the silence at its
//       start and end included: aligned at their first nonzero samples, every expected sample
//       equals the captured one, and the capture holds only silence before and after it.
//   capture_check resumed EXPECTED.raw CAPTURE.raw
//       The capture must hold a prefix of the expected sound, cut off somewhere, then silence,
//       then the rest of the expected sound starting again from the beginning of one character,
//       no later than the character that was cut.
//   capture_check paused EXPECTED.raw CAPTURE.raw
//       As resumed, and the prefix ends between two characters: the character sounding at the
//       pause was heard whole, and nothing of the one after it.
//   capture_check gapped EXPECTED.raw CAPTURE.raw
//       The capture must hold the whole expected sound in order, nothing lost, repeated or
//       added, with stretches of silence inserted at any places (a stream that ran dry while
//       the server stood still, and went on where it was).
//   capture_check call CAPTURE.raw FROM PITCH VOLUME WPM
//       The first call sounded in the capture from sample FROM on, once it has sounded whole
//       (followed by a word gap of silence): read back with the tests' decoder at WPM among the
//       characters of calls, and then the capture from its first sample on must be that call as
//       the trainer renders it at WPM, sample for sample, so the call went at that speed and no
//       other. Prints the call and the sample just past its last tone. Exits 1 while no whole
//       call is there yet, 3 when the sound is not that call at WPM.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "render/CharacterRenderer.h"
#include "render/ToneSynthesizer.h"
#include "text/TestTextGenerator.h"

namespace {

using Samples = std::vector<std::int16_t>;

// Samples from `from` on: the file may still be growing, so only whole samples are read.
Samples ReadRawFrom(const std::string& path, std::size_t from) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(2 * from));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Samples samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
    auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return samples;
}

Samples ReadRaw(const std::string& path) {
  return ReadRawFrom(path, 0);
}

void WriteRaw(const std::string& path, const Samples& samples) {
  std::ofstream out(path, std::ios::binary);
  for (std::int16_t s : samples) {
    auto u = static_cast<std::uint16_t>(s);
    out.put(static_cast<char>(u & 0xFF));
    out.put(static_cast<char>(u >> 8));
  }
}

std::size_t FirstNonzero(const Samples& s, std::size_t from) {
  while (from < s.size() && s[from] == 0) {
    ++from;
  }
  return from;
}

std::size_t LastNonzeroEnd(const Samples& s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == 0) {
    --end;
  }
  return end;
}

// Length of the run where capture[c + i] == expected[e + i].
std::size_t MatchLength(const Samples& capture, std::size_t c, const Samples& expected,
                        std::size_t e) {
  std::size_t n = 0;
  while (c + n < capture.size() && e + n < expected.size() && capture[c + n] == expected[e + n]) {
    ++n;
  }
  return n;
}

int Render(char** argv) {
  vardoke::text::TestTextInputs in;
  in.testType = vardoke::text::kTextFile;
  in.testFileName = argv[2];
  const int speed = std::atoi(argv[3]);
  const int spacing = std::atoi(argv[4]);
  const int pitch = std::atoi(argv[5]);
  const int volume = std::atoi(argv[6]);
  const std::string out = argv[7];

  vardoke::text::RandomSource random(1);
  std::string testText;
  std::int32_t textPos = 0;
  vardoke::text::GenerateTestText(in, random, testText, textPos);

  vardoke::render::ToneSynthesizer synth;
  if (!synth.AcquireSineTable()) {
    return 1;
  }
  synth.SetToneFrequency(100.0L * pitch);
  synth.SetVolumeLevel(8 - volume);
  synth.BuildSineTable();
  vardoke::render::MorseTiming timing{9600 / speed, spacing};

  Samples all;
  std::vector<std::size_t> starts;
  Samples buffer(vardoke::render::kPlaybackBufferBytes / 2);
  for (const char byte : testText) {
    const auto c = static_cast<unsigned char>(byte);
    starts.push_back(all.size());
    const std::int32_t bytes = vardoke::render::RenderCharacter(synth, timing, buffer.data(), c);
    all.insert(all.end(), buffer.begin(), buffer.begin() + bytes / 2);
  }
  WriteRaw(out, all);
  std::ofstream startsOut(out + ".starts");
  for (std::size_t s : starts) {
    startsOut << s << '\n';
  }
  std::cout << all.size() * 1000 / 8000 << '\n';
  return 0;
}

int Compare(const std::string& expectedPath, const std::string& capturePath) {
  const Samples expected = ReadRaw(expectedPath);
  const Samples capture = ReadRaw(capturePath);
  const std::size_t e0 = FirstNonzero(expected, 0);
  const std::size_t eEnd = LastNonzeroEnd(expected);
  const std::size_t c0 = FirstNonzero(capture, 0);
  if (e0 >= eEnd) {
    std::cerr << "expected sound is silent\n";
    return 1;
  }
  if (c0 >= capture.size()) {
    std::cerr << "capture is silent (" << capture.size() << " samples)\n";
    return 1;
  }
  const std::size_t n = MatchLength(capture, c0, expected, e0);
  if (n < eEnd - e0) {
    std::cerr << "capture differs from the expected sound at expected sample " << e0 + n << " of "
              << eEnd << " (capture sample " << c0 + n << ")\n";
    return 1;
  }
  const std::size_t extra = FirstNonzero(capture, c0 + n);
  if (extra < capture.size()) {
    std::cerr << "capture holds more sound after the expected end, at sample " << extra << '\n';
    return 1;
  }
  std::cout << "capture matches: " << eEnd - e0 << " samples from capture sample " << c0 << '\n';
  return 0;
}

int Whole(const std::string& expectedPath, const std::string& capturePath) {
  const Samples expected = ReadRaw(expectedPath);
  const Samples capture = ReadRaw(capturePath);
  const std::size_t e0 = FirstNonzero(expected, 0);
  const std::size_t c0 = FirstNonzero(capture, 0);
  if (e0 >= expected.size() || c0 >= capture.size()) {
    std::cerr << "capture or expected sound is silent\n";
    return 1;
  }
  if (c0 < e0) {
    std::cerr << "the capture starts too early for the expected sound's leading silence\n";
    return 1;
  }
  const std::size_t start = c0 - e0;
  const std::size_t n = MatchLength(capture, start, expected, 0);
  if (n < expected.size()) {
    std::cerr << "capture differs from the expected sound at expected sample " << n << " of "
              << expected.size() << " (capture sample " << start + n << ")\n";
    return 1;
  }
  const std::size_t extra = FirstNonzero(capture, start + n);
  if (extra < capture.size()) {
    std::cerr << "capture holds more sound after the expected end, at sample " << extra << '\n';
    return 1;
  }
  std::cout << "capture matches over the whole sound: " << expected.size()
            << " samples from capture sample " << start << '\n';
  return 0;
}

int Resumed(const std::string& expectedPath, const std::string& capturePath, bool wholeCharacters) {
  const Samples expected = ReadRaw(expectedPath);
  const Samples capture = ReadRaw(capturePath);
  std::vector<std::size_t> starts;
  {
    std::ifstream in(expectedPath + ".starts");
    std::size_t s;
    while (in >> s) {
      starts.push_back(s);
    }
  }
  const std::size_t e0 = FirstNonzero(expected, 0);
  const std::size_t eEnd = LastNonzeroEnd(expected);
  const std::size_t c0 = FirstNonzero(capture, 0);
  if (c0 >= capture.size() || e0 >= eEnd) {
    std::cerr << "capture or expected sound is silent\n";
    return 1;
  }
  // The first run: a prefix of the expected sound, up to where the stop cut it.
  const std::size_t cut = e0 + MatchLength(capture, c0, expected, e0);
  if (cut >= eEnd) {
    std::cerr << "the capture holds the whole test without a pause\n";
    return 1;
  }
  if (wholeCharacters) {
    // The next sound of the test after the cut must be the first sound of a character.
    const std::size_t next = FirstNonzero(expected, cut);
    std::size_t kn = 0;
    while (kn + 1 < starts.size() && starts[kn + 1] <= next) {
      ++kn;
    }
    if (FirstNonzero(expected, starts[kn]) != next) {
      std::cerr << "the pause cut character " << kn + 1 << " part-way (at sample " << cut
                << "): a fragment of it sounded or the sounding one did not finish\n";
      return 1;
    }
  }
  // Whatever the first run played after the cut must be silence: the resumed run starts at the
  // next sound in the capture.
  const std::size_t resumeAt = FirstNonzero(capture, c0 + (cut - e0));
  if (resumeAt >= capture.size()) {
    std::cerr << "nothing was played after the pause (cut at expected sample " << cut << ")\n";
    return 1;
  }
  // The resumed run must replay the rest from the start of the character that holds the cut, or
  // of the one before it (the stop came in the silence that ends it, its buffer not heard to the
  // end). When that one is a space, the stop may have come in the silence of the last character
  // before it that sounds, and the run replays from there.
  std::size_t kc = 0;
  while (kc + 1 < starts.size() && starts[kc + 1] <= cut) {
    ++kc;
  }
  const auto silent = [&](std::size_t k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : expected.size();
    return FirstNonzero(expected, starts[k]) >= end;
  };
  std::size_t earliest = kc == 0 ? 0 : kc - 1;
  if (FirstNonzero(expected, starts[kc]) == cut) {
    while (earliest > 0 && silent(earliest)) {
      --earliest;
    }
  }
  for (std::size_t k = kc + 1; k-- > earliest;) {
    const std::size_t firstSound = FirstNonzero(expected, starts[k]);
    if (firstSound >= eEnd) {
      continue;
    }
    const std::size_t n = MatchLength(capture, resumeAt, expected, firstSound);
    if (n < eEnd - firstSound) {
      continue;
    }
    if (FirstNonzero(capture, resumeAt + n) < capture.size()) {
      std::cerr << "capture holds more sound after the expected end\n";
      return 1;
    }
    std::cout << "resumed at character " << k + 1 << " (starts at sample " << starts[k]
              << "); first run cut at sample " << cut << '\n';
    return 0;
  }
  std::cerr << "the resumed sound does not continue the test from a character start (cut at " << cut
            << ")\n";
  return 1;
}

// The capture goes on with the expected sound at `e` after some inserted silence at `c`: how
// much silence, or 0 when it does not.
std::size_t InsertedSilence(const Samples& capture, std::size_t c, const Samples& expected,
                            std::size_t e, std::size_t eEnd) {
  constexpr std::size_t kLongestGap = 8000 * 10;
  // So many samples must follow the silence as expected, so that a chance match is not taken
  // for the test going on.
  constexpr std::size_t kResumeRun = 32;
  for (std::size_t g = 1; g <= kLongestGap && c + g <= capture.size() && capture[c + g - 1] == 0;
       ++g) {
    const std::size_t m = MatchLength(capture, c + g, expected, e);
    if (m >= kResumeRun || e + m >= eEnd) {
      return g;
    }
  }
  return 0;
}

int Gapped(const std::string& expectedPath, const std::string& capturePath) {
  const Samples expected = ReadRaw(expectedPath);
  const Samples capture = ReadRaw(capturePath);
  const std::size_t e0 = FirstNonzero(expected, 0);
  const std::size_t eEnd = LastNonzeroEnd(expected);
  std::size_t c = FirstNonzero(capture, 0);
  if (c >= capture.size() || e0 >= eEnd) {
    std::cerr << "capture or expected sound is silent\n";
    return 1;
  }
  std::size_t e = e0;
  std::size_t gaps = 0;
  std::size_t inserted = 0;
  for (;;) {
    const std::size_t n = MatchLength(capture, c, expected, e);
    c += n;
    e += n;
    if (e >= eEnd) {
      break;
    }
    // Where the two part, the capture must be silent (the expected sound is not, there).
    const std::size_t g =
        c < capture.size() && capture[c] == 0 ? InsertedSilence(capture, c, expected, e, eEnd) : 0;
    if (g == 0) {
      std::cerr << "capture differs from the expected sound at expected sample " << e << " of "
                << eEnd << " (capture sample " << c << ") other than by inserted silence\n";
      return 1;
    }
    ++gaps;
    inserted += g;
    c += g;
  }
  const std::size_t extra = FirstNonzero(capture, c);
  if (extra < capture.size()) {
    std::cerr << "capture holds more sound after the expected end, at sample " << extra << '\n';
    return 1;
  }
  std::cout << "capture holds the whole test with " << gaps << " stretch(es) of silence inserted, "
            << inserted << " samples in all\n";
  return 0;
}

int Call(const std::string& capturePath, std::size_t from, int pitch, int volume, int wpm) {
  const Samples capture = ReadRawFrom(capturePath, from);
  const std::size_t c0 = FirstNonzero(capture, 0);
  if (c0 >= capture.size()) {
    return 1;
  }
  const vardoke::render::MorseTiming timing{vardoke::render::DotSamplesAtSpeed(wpm), 0};
  // The call ends at the first silence longer than a word gap; until the capture holds that
  // much silence after a tone, the call may still be sounding.
  const auto wordGap = static_cast<std::size_t>(8 * timing.DotSamples);
  std::size_t end = c0;
  for (std::size_t i = c0; i < capture.size(); ++i) {
    if (capture[i] != 0) {
      end = i + 1;
    } else if (i - end >= wordGap) {
      break;
    }
  }
  if (capture.size() - end < wordGap) {
    return 1;
  }
  const Samples sound(capture.begin() + static_cast<std::ptrdiff_t>(c0),
                      capture.begin() + static_cast<std::ptrdiff_t>(end));
  const std::string call =
      vardoke::exporting::test::DecodeMorse(sound, timing, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/");
  const std::string sent = call + "  ";
  const Samples expected = vardoke::exporting::test::PlayedSamples(
      sent, sent.size(), timing, vardoke::render::ToneFrequencyAtPitch(pitch),
      vardoke::render::VolumeLevelAtPosition(volume));
  const std::size_t e0 = FirstNonzero(expected, 0);
  const std::size_t eEnd = LastNonzeroEnd(expected);
  if (call.find('?') != std::string::npos || e0 >= eEnd || eEnd - e0 != sound.size() ||
      MatchLength(sound, 0, expected, e0) != sound.size()) {
    std::cerr << "the sound at capture sample " << from + c0 << " reads '" << call
              << "' but is not that call at " << wpm << " wpm\n";
    return 3;
  }
  std::cout << call << ' ' << from + end << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "render" && argc == 8) {
    return Render(argv);
  }
  if (mode == "compare" && argc == 4) {
    return Compare(argv[2], argv[3]);
  }
  if (mode == "whole" && argc == 4) {
    return Whole(argv[2], argv[3]);
  }
  if (mode == "resumed" && argc == 4) {
    return Resumed(argv[2], argv[3], false);
  }
  if (mode == "paused" && argc == 4) {
    return Resumed(argv[2], argv[3], true);
  }
  if (mode == "gapped" && argc == 4) {
    return Gapped(argv[2], argv[3]);
  }
  if (mode == "call" && argc == 7) {
    return Call(argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]),
                std::atoi(argv[5]), std::atoi(argv[6]));
  }
  std::cerr << "usage: capture_check render FILE SPEED SPACING PITCH VOLUME OUT.raw\n"
               "       capture_check compare|whole|resumed|paused EXPECTED.raw CAPTURE.raw\n"
               "       capture_check call CAPTURE.raw FROM PITCH VOLUME WPM\n";
  return 2;
}
