#pragma once
// Builds the text of one test: random five-character groups, or a text file upper-cased and
// cleaned line by line, with the optional tuning preamble. All text is Windows-1251 bytes.

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/TestTypes.h"

namespace vardoke::text {

inline constexpr std::string_view kPreamble = "VVV  VVV  \r\n";
// "Файл для теста не выбран!" in Windows-1251.
extern const std::string kNoFileStatusText;

// The generator's random source, seeded once per run.
class RandomSource {
 public:
  RandomSource();  // seeded from the clock
  explicit RandomSource(std::uint64_t seed);
  void SeedFromClock();
  void Seed(std::uint64_t seed);
  // One draw: uniform over lo..hi, except that 218 comes back as 220.
  unsigned char RandomChar(unsigned char lo, unsigned char hi);
  // One draw: uniform over 0..count - 1 (0 when count <= 1).
  std::int32_t RandomIndex(std::int32_t count);

 private:
  std::mt19937_64 engine_;
};

// A file that cannot be opened, read or closed. what() is the user's text ("File not found",
// "Invalid filename", "Too many open files", "File access denied", "I/O error N"). ErrorNumber()
// is 2, 3, 4 or 5 for the four named conditions, else the system's errno (N).
class InOutError : public std::runtime_error {
 public:
  InOutError(int errorNumber, const std::string& text)
      : std::runtime_error(text), errorNumber_(errorNumber) {}
  int ErrorNumber() const { return errorNumber_; }

 private:
  int errorNumber_;
};

struct TestTextInputs {
  int testType = kDigits;             // any other value: no test type
  std::string groupCountText = "10";  // the group-count control's text
  bool preamble = false;
  std::string testFileName;  // empty: no file chosen
};

// Replaces TestText; sets TextPos to 1 when the new text is not empty and leaves it alone
// otherwise. Returns the status text (Windows-1251) when the status bar must change. Throws
// InOutError when the file cannot be read; TestText then holds the lines read before the error.
std::optional<std::string> GenerateTestText(const TestTextInputs& in, RandomSource& random,
                                            std::string& TestText, std::int32_t& TextPos);

// The closing steps of every test text: nothing more when TestText is empty (TextPos keeps its
// value); else the preamble in front when asked for, with one more separator, then the closing
// separator, and TextPos := 1.
void CompleteTestText(bool preamble, std::string& TestText, std::int32_t& TextPos);

// Where the lines of a test text lie, for whoever shows or writes the text line by line (the
// answers of an exported test): the tuning preamble's bytes at the front (0 without it) and, for
// each line of the test in order, the index in TestText of the separator that closes it. A file
// test has one line per line of the file; a random test has one line holding all its groups.
struct TestTextLines {
  std::size_t preambleBytes = 0;
  std::vector<std::size_t> lineEnds;
};

// As above, and `lines` tells where the lines of the new TestText lie (left empty when the
// text is).
std::optional<std::string> GenerateTestText(const TestTextInputs& in, RandomSource& random,
                                            std::string& TestText, std::int32_t& TextPos,
                                            TestTextLines& lines);

// The group count from the control's text: a whole number, or 10 when it is not one.
std::int32_t ParseGroupCount(std::string_view text);

// Trims bytes 0..32 at both ends, then shrinks runs of the 13 squeeze signs to their last.
std::string SqueezeRepeats(std::string_view line);

// Windows-1251 upper-casing of one byte / of a line in place.
unsigned char UpperCase1251(unsigned char c);
void UpperCase1251(std::string& line);

}  // namespace vardoke::text
