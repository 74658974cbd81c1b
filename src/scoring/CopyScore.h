#pragma once
// Scores what the trainee copied against the text that was sent.
//
// 1. The sent text (Windows-1251 bytes of the test) loses its tuning preamble; every byte from
//    0 to 32 (space, CR, LF, tab...) is a space, and runs of spaces are one; bytes without a
//    Morse code (Ё, the hyphen...), which sound as a bare gap, are not scored: neither missed
//    when left out nor extra when typed in their place (Ё typed as Е or Ё).
// 2. The copy (UTF-8, as typed) is upper-cased and cleaned of spaces the same way; a copy of the
//    tuning preamble in front of it (groups of V's alone, six V's at most) is dropped, when the
//    text was sent with one.
// 3. Characters are compared by their Morse code: W and В, V and Ж, Q and Щ, $ and * sound the
//    same and count as right whichever was typed; a typed character without a code never
//    matches.
// 4. The two are aligned by edit distance over characters (a substitution, a missing or an extra
//    character costs one). Among the alignments with the fewest errors the one with the fewest
//    runs of missed or extra characters wins, then the one with the fewest spaces missed or
//    extra: neither changes the count of errors, they keep the groups in place. A skipped group
//    is one run of its characters missed, not pieces taken from its neighbours whose digits
//    happen to match, and the groups after it line up again; a missing or extra space is no
//    error.
// 5. The alignment is laid out by the sent groups, and counted: per character sent, what it was
//    taken for.
//
// Texts up to kExactCells cells of the alignment table are aligned exactly; longer ones within
// a band around the diagonal wide enough for any realistic copy (see Alignment.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "render/CharacterRenderer.h"

namespace vardoke::scoring {

enum class Mark : std::uint8_t { Correct, Substituted, Missed, Extra };

// One position of the alignment. `sent` or `received` is empty for an extra or missed one; a
// space typed inside a group's copy is kept as a Correct position with both " ".
struct AlignedChar {
  std::string sent;      // UTF-8, as sent
  std::string received;  // UTF-8, as typed, upper-cased
  Mark mark = Mark::Correct;
};

// One sent group (a run of characters between spaces) with what was typed in its place.
struct ScoredGroup {
  std::string sent;      // UTF-8
  std::string received;  // UTF-8, the copy's characters in its place, spaces included
  std::vector<AlignedChar> positions;
  int errors = 0;  // substituted + missed + extra
};

// What one sent character was taken for: `received` empty means missed.
struct TakenFor {
  std::string received;
  int count = 0;
};

struct CharacterErrors {
  std::string character;  // UTF-8, as sent
  int sent = 0;
  int wrong = 0;
  std::vector<TakenFor> takenFor;  // most frequent first
  double ErrorRate() const { return sent > 0 ? static_cast<double>(wrong) / sent : 0.0; }
};

struct CopyScore {
  std::vector<ScoredGroup> groups;
  int sentCharacters = 0;  // spaces not counted
  int correct = 0;
  int substituted = 0;
  int missed = 0;
  int extra = 0;
  // Every character sent, worst first: by error rate, then by errors, then in the order sent.
  std::vector<CharacterErrors> errorMap;
  std::int64_t soundSamples = 0;  // [samples at 8000 Hz] of the scored text

  int Errors() const { return substituted + missed + extra; }
  // Correct characters over the characters sent plus the extra ones [percent]; 100 for an
  // empty text with an empty copy.
  double AccuracyPercent() const;
  // Correct characters per minute of the scored text's sound, and the same in words of five.
  double EffectiveCharactersPerMinute() const;
  double EffectiveWpm() const { return EffectiveCharactersPerMinute() / 5.0; }
};

// The part of a test text that is scored: the text without its tuning preamble.
std::string_view ScoredPart(std::string_view testText);
// The part of a test sent so far, without its tuning preamble: the first `queued` characters of
// `testText` (each queued character has been sent, the last one perhaps cut and sent again by
// Continue), or all of it once `textPos` (1-based, of the next character) has passed its end.
std::string SentPart(std::string_view testText, std::size_t queued, std::int32_t textPos);

// Scores `copyUtf8` against `sentCp1251` (a whole test text or the part of it that was sent;
// its preamble is dropped). `timing` gives the sound's length for the effective speed.
CopyScore ScoreCopy(std::string_view sentCp1251, std::string_view copyUtf8,
                    const render::MorseTiming& timing = {});
// The same, giving up (nothing) as soon as `stop` is requested: for a worker thread.
std::optional<CopyScore> ScoreCopy(std::string_view sentCp1251, std::string_view copyUtf8,
                                   const render::MorseTiming& timing, std::stop_token stop);

// Whether ScoreCopy of these texts takes no more than a few milliseconds, so that a window may
// score them at once rather than on a worker thread.
bool ScoresAtOnce(std::string_view sentCp1251, std::string_view copyUtf8);

}  // namespace vardoke::scoring
