#include "text/TestTextGenerator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "text/Cp1251.h"

namespace vardoke::text {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string To1251(std::string_view utf8) {
  return Utf8ToCp1251(utf8, kUnmappableByte).value();
}

struct Result {
  std::string text;
  std::int32_t pos;
  std::optional<std::string> status;
};

// Runs the generator over a text that held something before and a TextPos of 42.
Result Generate(const TestTextInputs& in, RandomSource& random) {
  Result r{"previous test", 42, std::nullopt};
  r.status = GenerateTestText(in, random, r.text, r.pos);
  return r;
}

// ---- Random groups ----

struct GroupCase {
  int type;
  const char* count;
  bool preamble;
  std::size_t groups;
  unsigned char lo, hi;
};

TEST(RandomGroupsTest, GroupsSeparatorsAndPreamble) {
  const GroupCase cases[] = {
      {kDigits, "2", false, 2, '0', '9'},          {kDigits, "500", false, 500, '0', '9'},
      {kDigits, "500", true, 500, '0', '9'},       {kLatinLetters, "abc", false, 10, 'A', 'Z'},
      {kLatinLetters, "1", true, 1, 'A', 'Z'},     {kRussianLetters, "500", true, 500, 192, 223},
      {kRussianLetters, "+7", false, 7, 192, 223}, {kDigits, "1000", false, 1000, '0', '9'},
  };
  RandomSource random(7);
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " count " << c.count);
    TestTextInputs in;
    in.testType = c.type;
    in.groupCountText = c.count;
    in.preamble = c.preamble;
    const Result r = Generate(in, random);
    const std::size_t head = c.preamble ? kPreamble.size() : 0;
    ASSERT_EQ(r.text.size(), 6 * c.groups + 1 + (c.preamble ? 13 : 0));
    EXPECT_EQ(r.text.substr(0, head), std::string(kPreamble.substr(0, head)));
    EXPECT_EQ(r.pos, 1);
    EXPECT_FALSE(r.status);
    for (std::size_t i = 0; i < 6 * c.groups; ++i) {
      const auto ch = static_cast<unsigned char>(r.text[head + i]);
      if (i % 6 == 5) {
        ASSERT_EQ(ch, ' ') << "at " << i;
      } else {
        ASSERT_TRUE(ch >= c.lo && ch <= c.hi && ch != 218) << "byte " << int{ch} << " at " << i;
      }
    }
    // Two spaces at the end, three with the preamble.
    const std::string tail = r.text.substr(r.text.size() - (c.preamble ? 4 : 3));
    EXPECT_EQ(tail.substr(1), std::string(c.preamble ? 3 : 2, ' '));
    EXPECT_NE(tail[0], ' ');
  }
  TestTextInputs two;
  two.groupCountText = "2";
  const std::string text = Generate(two, random).text;
  EXPECT_EQ(text.size(), 13u);
  EXPECT_EQ(text.substr(5, 1) + text.substr(11), "   ");
}

TEST(RandomGroupsTest, NothingToSendKeepsTextPos) {
  struct Case {
    int type;
    const char* count;
  };
  const Case cases[] = {{kDigits, "0"},         {kDigits, "-3"}, {kRussianLetters, "-2147483648"},
                        {kLatinLetters, "-10"}, {-1, "10"},      {4, "10"},
                        {TestType(100), "500"}};
  RandomSource random(1);
  for (const Case& c : cases) {
    TestTextInputs in;
    in.testType = c.type;
    in.groupCountText = c.count;
    in.preamble = true;  // never sent on its own
    const Result r = Generate(in, random);
    EXPECT_EQ(r.text, "") << c.type << " " << c.count;
    EXPECT_EQ(r.pos, 42);
    EXPECT_FALSE(r.status);
  }
}

TEST(RandomGroupsTest, GroupCountFromTheControlText) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"20", 20},
      {"+20", 20},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"abc", 10},
      {"", 10},
      {"12a", 10},
      {"1.5", 10},
      {" 20", 10},
      {"20 ", 10},
      {"2147483648", 10},
      {"-2147483649", 10},
      {"+-5", 10},
      {"-", 10},
      {"+", 10},
      {"0x10", 10},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseGroupCount(text), expected) << '"' << text << '"';
  }
}

// Each range is drawn uniformly, 218 comes back as 220: a chi-square goodness-of-fit test over
// a fixed seed, bounded at the 0.1% quantile of its distribution.
TEST(RandomGroupsTest, CharactersAreUniformOverTheirRange) {
  struct Case {
    int type;
    unsigned char lo, hi;
    double bound;  // chi-square 0.999 quantile for the number of categories - 1
  };
  const Case cases[] = {{kDigits, '0', '9', 27.88},
                        {kLatinLetters, 'A', 'Z', 52.62},
                        {kRussianLetters, 192, 223, 59.70}};
  RandomSource random(20240601);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    TestTextInputs in;
    in.testType = c.type;
    in.groupCountText = "20000";
    const std::string text = Generate(in, random).text;
    std::map<int, double> count;
    double total = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (i % 6 != 5) {
        ++count[static_cast<unsigned char>(text[i])];
        ++total;
      }
    }
    ASSERT_EQ(total, 100000);
    EXPECT_EQ(count.count(218), 0u);
    const double slots = c.hi - c.lo + 1;
    double chi2 = 0;
    for (int ch = c.lo; ch <= c.hi; ++ch) {
      if (ch == 218) {
        continue;
      }
      const double expected = total * (ch == 220 ? 2 : 1) / slots;
      const double d = count[ch] - expected;
      chi2 += d * d / expected;
    }
    EXPECT_LT(chi2, c.bound);
    if (c.type == kRussianLetters) {
      EXPECT_NEAR(count[220] / count[192], 2.0, 0.2);
    }
  }
}

TEST(RandomGroupsTest, SameSeedSameSequenceAcrossTests) {
  RandomSource a(99), b(99);
  TestTextInputs in;
  in.groupCountText = "3";
  const std::string first = Generate(in, a).text;
  EXPECT_EQ(Generate(in, b).text, first);
  EXPECT_NE(Generate(in, a).text, first);  // the next test continues the sequence
  b.Seed(99);
  EXPECT_EQ(Generate(in, b).text, first);
}

// ---- Lines ----

TEST(SqueezeRepeatsTest, TrimsAndShrinksRunsOfSigns) {
  const std::pair<std::string, std::string> cases[] = {
      {"  hello,,  world!!!  ", "hello,, world!"},
      {"--", "-"},
      {"a--b", "a-b"},
      {"- -", "- -"},
      {"?!", "?!"},
      {"...", "..."},
      {"::;;\"\"(())", "::;;\"\"(())"},
      {"x", "x"},
      {"end+", "end+"},
      {"end++", "end+"},
      {"$$$**##%%&&==//@@", "$*#%&=/@"},
      {"aa11..,,", "aa11..,,"},
      {"\t\x01 \r\n", ""},
      {"", ""},
      {"\x01"
       "a\x02\x02"
       "b\x1F",
       "a\x02\x02"
       "b"},
      {"a\0\0b"s, "a\0\0b"s},
      {"\xFF\xFF\x98", "\xFF\xFF\x98"},
  };
  for (const auto& [line, expected] : cases) {
    const std::string copy = line;
    EXPECT_EQ(SqueezeRepeats(line), expected) << '"' << line << '"';
    EXPECT_EQ(line, copy);
  }
}

TEST(UpperCaseTest, FollowsTheCodePage) {
  std::string lower = To1251("abcxyzабвгдежзийклмнопрстуфхцчшщъыьэюяѓђљњќћџўіґёєјѕї");
  const std::string upper = To1251("ABCXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЃЂЉЊЌЋЏЎІҐЁЄЈЅЇ");
  std::string line = lower;
  UpperCase1251(line);
  EXPECT_EQ(line, upper);
  // Everything that is not a lower-case letter with a capital stays as it is.
  const std::string allLower = To1251("abcdefghijklmnopqrstuvwxyz") +
                               To1251("абвгдежзийклмнопрстуфхцчшщъыьэюяѓђљњќћџўіґёєјѕї");
  for (int b = 0; b < 256; ++b) {
    if (allLower.find(static_cast<char>(b)) == std::string::npos) {
      EXPECT_EQ(UpperCase1251(static_cast<unsigned char>(b)), b) << b;
    }
  }
}

// ---- Files ----

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vardoke-text-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  Result Read(const std::string& path, bool preamble = false) {
    TestTextInputs in;
    in.testType = kTextFile;
    in.testFileName = path;
    in.preamble = preamble;
    in.groupCountText = "-1";  // a file is used whole
    return Generate(in, random_);
  }

  Result ReadBytes(const std::string& bytes, bool preamble = false) {
    return Read(Write("test.txt", bytes), preamble);
  }

  fs::path dir_;
  RandomSource random_{1};
};

TEST_F(TextFileTest, LinesAreUpperCasedCleanedAndSeparated) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"one line", "abc", "ABC  "},
      {"line end at the end", "abc\r\n", "ABC  "},
      {"blank lines", " \r\n\t\t\r\n\r\n", "    "},
      {"A, empty, B", "A\r\n\r\nB\r\n", "A  B  "},
      {"hello world", "  hello,,  world!!!  \r\n", "HELLO,, WORLD!  "},
      {"lone CR", "a\rb\rc", "A B C  "},
      {"CR CR LF", "a\r\r\nb", "A  B  "},
      {"LF CR", "a\n\rb", "A B  "},
      {"lone LF stays", "\nab\ncd\n", "AB\nCD  "},
      {"byte 26 ends the file",
       "ab\r\nc\x1A"
       "d\r\ne\r\n",
       "AB C  "},
      {"byte 26 at the end", "ab\r\n\x1A", "AB  "},
      {"NUL belongs to the line", "a\0b\r\n\0"s, "A\0B   "s},
      {"control bytes inside", "x\x01\x01y", "X\x01\x01Y  "},
      {"Cyrillic", To1251("съешь ещё\r\nЁлка"), To1251("СЪЕШЬ ЕЩЁ ЁЛКА  ")},
      {"long line", std::string(200000, 'q') + "\r\n", std::string(200000, 'Q') + "  "},
      {"Windows-1251 bytes", "\xE0\xFF\x98\xA6\xB5", "\xC0\xDF\x98\xA6\xB5  "},
  };
  for (const Case& c : cases) {
    const Result r = ReadBytes(c.bytes);
    EXPECT_EQ(r.text, c.expected) << c.name;
    EXPECT_EQ(r.pos, 1) << c.name;
    EXPECT_FALSE(r.status) << c.name;
  }
}

TEST_F(TextFileTest, FileWithoutLinesGivesNothing) {
  for (const std::string& bytes : {""s,
                                   "\x1A"
                                   "abc\r\n"s}) {
    const Result r = ReadBytes(bytes, true);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.pos, 42);
    EXPECT_FALSE(r.status);
  }
}

TEST_F(TextFileTest, PreambleGoesAheadOfTheLines) {
  EXPECT_EQ(ReadBytes("a\r\nb", true).text, "VVV  VVV  \r\nA B   ");
  EXPECT_EQ(ReadBytes(" \r\n", true).text, "VVV  VVV  \r\n   ");
}

TEST_F(TextFileTest, NoFileChosen) {
  const Result r = Read("", true);
  EXPECT_EQ(r.status, kNoFileStatusText);
  EXPECT_EQ(r.status, To1251("Файл для теста не выбран!"));
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.pos, 42);
}

TEST_F(TextFileTest, Utf8TextReadsLikeWindows1251) {
  const std::string utf8 =
      "  Съешь же ещё этих мягких французских булок, да выпей чаю!!\r\nёлка -- ЁЛКА\r\n";
  const std::string cp1251 =
      "\x20\x20\xD1\xFA\xE5\xF8\xFC\x20\xE6\xE5\x20\xE5\xF9\xB8\x20\xFD\xF2\xE8\xF5\x20\xEC\xFF\xE3"
      "\xEA\xE8\xF5\x20\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5\x20\xE1\xF3\xEB\xEE\xEA\x2C\x20"
      "\xE4\xE0\x20\xE2\xFB\xEF\xE5\xE9\x20\xF7\xE0\xFE\x21\x21\x0D\x0A\xB8\xEB\xEA\xE0\x20\x2D\x2D"
      "\x20\xA8\xCB\xCA\xC0\x0D\x0A";
  const std::string expected =
      To1251("СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ! ЁЛКА - ЁЛКА  ");
  EXPECT_EQ(Read(Write("utf8.txt", utf8)).text, expected);
  EXPECT_EQ(Read(Write("bom.txt", "\xEF\xBB\xBF" + utf8)).text, expected);
  EXPECT_EQ(Read(Write("cp1251.txt", cp1251)).text, expected);
}

TEST_F(TextFileTest, Utf8DecisionCoversTheWholeText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"unmappable characters", "日本 ok é\r\n", "\xA6\xA6 OK \xA6  "},
      {"byte-order mark and ASCII", "\xEF\xBB\xBFok", "OK  "},
      // Not UTF-8 as a whole: every byte is taken as Windows-1251, the good sequence too.
      {"one bad byte", "\xD0\x9F\r\n\xFF", "\xD0\x8F \xDF  "},
      // The text ends at byte 26; what follows it does not count.
      {"bad byte behind byte 26", "\xD0\x9F\x1A\xFF", "\xCF  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadBytes(c.bytes).text, c.expected) << c.name;
  }
}

TEST_F(TextFileTest, FileErrors) {
  fs::create_directory(dir_ / "folder");
  const std::string plain = Write("plain.txt", "abc");
  const std::string pipe = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    int number;
    const char* text;
  };
  const Case cases[] = {
      {"missing file", (dir_ / "missing.txt").string(), 2, "File not found"},
      {"missing file, relative", "vardoke-no-such-file.txt", 2, "File not found"},
      {"missing folder", (dir_ / "nofolder" / "a.txt").string(), 3, "Invalid filename"},
      {"file as a folder", plain + "/a.txt", 3, "Invalid filename"},
      {"name too long", (dir_ / std::string(300, 'n')).string(), 3, "Invalid filename"},
      {"folder as the file", (dir_ / "folder").string(), 21, "I/O error 21"},
      // Neither may hang or fill memory: a pipe with no writer, a device without an end.
      {"named pipe", pipe, 22, "I/O error 22"},
      {"endless device", "/dev/zero", 22, "I/O error 22"},
  };
  for (const Case& c : cases) {
    std::string text = "previous test";
    std::int32_t pos = 42;
    TestTextInputs in;
    in.testType = kTextFile;
    in.testFileName = c.path;
    in.preamble = true;
    try {
      GenerateTestText(in, random_, text, pos);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const InOutError& e) {
      EXPECT_STREQ(e.what(), c.text) << c.name;
      EXPECT_EQ(e.ErrorNumber(), c.number) << c.name;
    }
    EXPECT_EQ(text, "") << c.name;
    EXPECT_EQ(pos, 42) << c.name;
  }
}

TEST_F(TextFileTest, AccessDenied) {
  const std::string path = Write("locked.txt", "abc");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // root reads every file: run the read as nobody then.
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    fs::permissions(dir_, fs::perms::all, fs::perm_options::add);
    if (::seteuid(65534) != 0) {
      GTEST_SKIP() << "cannot give up root";
    }
  }
  std::string error;
  try {
    Read(path);
  } catch (const InOutError& e) {
    error = e.what();
  }
  if (asRoot) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_EQ(error, "File access denied");
}

TEST_F(TextFileTest, TooManyOpenFiles) {
  const std::string path = Write("a.txt", "abc");
  // An error thrown before the limit: the sanitizers' first type check of an object may need
  // descriptors of its own.
  EXPECT_THROW(Read((dir_ / "missing").string()), InOutError);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest free descriptor becomes the limit, so the next open fails.
  const int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::string error;
  try {
    Read(path);
  } catch (const InOutError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, "Too many open files");
}

// The lines of the text, as the positions of the separators that close them, cut out of the
// text: what a reader of TestTextLines sees.
std::vector<std::string> LinesOf(const std::string& text, const TestTextLines& lines) {
  std::vector<std::string> out;
  std::size_t begin = lines.preambleBytes;
  for (const std::size_t end : lines.lineEnds) {
    EXPECT_LT(end, text.size());
    EXPECT_EQ(text[end], ' ');
    out.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return out;
}

TEST_F(TextFileTest, LinesOfTheTextAreWhereTheSeparatorsCloseThem) {
  struct Case {
    const char* name;
    std::string bytes;
    bool preamble;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"A, empty, B", "A\r\n\r\nB\r\n", false, {"A", "", "B"}},
      {"inner spaces stay in the line", "cq  de vrd\r\nparis", false, {"CQ DE VRD", "PARIS"}},
      {"after the preamble", "a b\r\nc", true, {"A B", "C"}},
      {"blank lines", " \r\n\t\r\n", true, {"", ""}},
      {"lone LF is inside a line", "ab\ncd\r\ne", false, {"AB\nCD", "E"}},
  };
  for (const Case& c : cases) {
    TestTextInputs in;
    in.testType = kTextFile;
    in.testFileName = Write("lines.txt", c.bytes);
    in.preamble = c.preamble;
    std::string text;
    std::int32_t pos = 0;
    TestTextLines lines;
    GenerateTestText(in, random_, text, pos, lines);
    EXPECT_EQ(lines.preambleBytes, c.preamble ? kPreamble.size() : 0) << c.name;
    EXPECT_EQ(LinesOf(text, lines), c.lines) << c.name;
  }
}

TEST(RandomGroupsTest, AllGroupsMakeOneLine) {
  for (const bool preamble : {false, true}) {
    TestTextInputs in;
    in.testType = kLatinLetters;
    in.groupCountText = "3";
    in.preamble = preamble;
    RandomSource random(7);
    std::string text;
    std::int32_t pos = 0;
    TestTextLines lines;
    GenerateTestText(in, random, text, pos, lines);
    const std::vector<std::string> got = LinesOf(text, lines);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), 17u);
    EXPECT_EQ(text.substr(lines.preambleBytes, 17), got[0]);
    EXPECT_EQ(text.size() - lines.lineEnds[0], preamble ? 3u : 2u);
  }
}

TEST(RandomGroupsTest, NoTextNoLines) {
  TestTextInputs in;
  in.groupCountText = "0";
  in.preamble = true;
  RandomSource random(7);
  std::string text;
  std::int32_t pos = 0;
  TestTextLines lines{5, {1, 2}};
  GenerateTestText(in, random, text, pos, lines);
  EXPECT_EQ(lines.preambleBytes, 0u);
  EXPECT_TRUE(lines.lineEnds.empty());
}

TEST_F(TextFileTest, FileIsNeverWritten) {
  const std::string bytes =
      "  abc!!\r\n\x1A"
      "rest";
  const std::string path = Write("keep.txt", bytes);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const auto before = fs::last_write_time(path);
  EXPECT_EQ(Read(path).text, "ABC!  ");
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes);
  EXPECT_EQ(fs::last_write_time(path), before);
}

}  // namespace
}  // namespace vardoke::text
