#include "text/TestTextGenerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>

#include "text/Cp1251.h"

namespace vardoke::text {

const std::string kNoFileStatusText =
    "\xD4\xE0\xE9\xEB\x20\xE4\xEB\xFF\x20\xF2\xE5\xF1\xF2\xE0\x20\xED\xE5\x20\xE2\xFB\xE1\xF0\xE0"
    "\xED\x21";

namespace {

constexpr char kSeparator = ' ';
constexpr int kGroupLength = 5;
constexpr std::int32_t kDefaultGroupCount = 10;
constexpr unsigned char kEndOfFile = 26;  // Ctrl+Z
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Room behind the file's bytes for what the cleaned text can add: the separator of a last line
// without a line end, the preamble, the separator behind it and the closing separator.
constexpr std::size_t kSlack = 1 + kPreamble.size() + 2;

struct ByteTables {
  std::array<unsigned char, 256> upper{};
  std::array<bool, 256> squeeze{};
};

constexpr ByteTables MakeByteTables() {
  ByteTables t;
  for (std::size_t c = 0; c < 256; ++c) {
    t.upper[c] = static_cast<unsigned char>(c);
  }
  for (std::size_t c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<unsigned char>(c - 'a' + 'A');
  }
  for (std::size_t c = 224; c <= 255; ++c) {
    t.upper[c] = static_cast<unsigned char>(c - 32);
  }
  constexpr std::array<std::array<unsigned char, 2>, 15> kOtherPairs = {{
      {131, 129},
      {144, 128},
      {154, 138},
      {156, 140},
      {157, 141},
      {158, 142},
      {159, 143},
      {162, 161},
      {179, 178},
      {180, 165},
      {184, 168},
      {186, 170},
      {188, 163},
      {190, 189},
      {191, 175},
  }};
  for (const auto& [lower, capital] : kOtherPairs) {
    t.upper[lower] = capital;
  }
  for (const unsigned char c :
       std::array<unsigned char, 13>{32, 33, 35, 36, 37, 38, 42, 43, 45, 47, 61, 63, 64}) {
    t.squeeze[c] = true;
  }
  return t;
}

constexpr ByteTables kTables = MakeByteTables();

// Trims bytes 0..32 off both ends of d[first, last), drops every squeeze sign that the same sign
// follows and writes the kept bytes, upper-cased when kUpper, from d[out] on. out <= first, so
// the line may be cleaned in place. Returns the index behind the last byte written.
template <bool kUpper>
std::size_t CleanLine(unsigned char* d, std::size_t first, std::size_t last, std::size_t out) {
  while (first < last && d[first] <= 32) {
    ++first;
  }
  while (last > first && d[last - 1] <= 32) {
    --last;
  }
  if (first == last) {
    return out;
  }
  for (std::size_t i = first; i + 1 < last; ++i) {
    // Branch-free: the byte is always stored and the write position moves on only when it is
    // kept. out <= i, so the store never overwrites the byte after it.
    const unsigned char c = d[i];
    const bool drop = kTables.squeeze[c] & (d[i + 1] == c);
    d[out] = kUpper ? kTables.upper[c] : c;
    out += !drop;
  }
  d[out++] = kUpper ? kTables.upper[d[last - 1]] : d[last - 1];  // the last byte always stays
  return out;
}

InOutError ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return InOutError(2, "File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
      return InOutError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
      return InOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
      return InOutError(5, "File access denied");
    default:
      return InOutError(err, "I/O error " + std::to_string(err));
  }
}

// A missing file in an existing folder is "file not found"; a missing folder on the way to it
// is "path not found".
InOutError OpenError(int err, const std::string& path) {
  if (err != ENOENT) {
    return ErrorFromErrno(err);
  }
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') {
    --end;
  }
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) {
    return ErrorFromErrno(ENOENT);  // the current folder
  }
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return ErrorFromErrno(ENOENT);
  }
  return ErrorFromErrno(ENOTDIR);
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  // Closes the file; errno when that fails, else 0.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {  // after EINTR the descriptor is gone on Linux
      return errno;
    }
    return 0;
  }

 private:
  int fd_;
};

// Reads the file up to its end or its first byte 26 into `buf` (capacity for kSlack more bytes
// included). Returns errno of a failed read, else 0; `buf` then holds the bytes read before it.
int ReadText(int fd, std::string& buf) {
  std::size_t expected = 0;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<std::size_t>(st.st_size);
  }
  buf.reserve(expected + kSlack);
  buf.resize(expected);
  std::size_t n = 0;
  std::array<char, 65536> probe;  // bytes beyond the expected size, if any
  int err = 0;
  for (;;) {
    const bool direct = n < buf.size();
    char* dst = direct ? buf.data() + n : probe.data();
    const std::size_t room = direct ? std::min(buf.size() - n, kReadChunk) : probe.size();
    const ssize_t got = ::read(fd, dst, room);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      err = errno;
      break;
    }
    if (got == 0) {
      break;
    }
    if (!direct) {
      buf.resize(n);
      buf.append(probe.data(), static_cast<std::size_t>(got));
      dst = buf.data() + n;
    }
    if (const void* eof = std::memchr(dst, kEndOfFile, static_cast<std::size_t>(got))) {
      n = static_cast<std::size_t>(static_cast<const char*>(eof) - buf.data());
      break;
    }
    n += static_cast<std::size_t>(got);
  }
  buf.resize(n);
  return err;
}

// Turns the raw file bytes in `buf` into the cleaned lines, each followed by the separator, in
// place. The index of each line's separator goes to lineEnds when it is given.
void CleanLines(std::string& buf, std::vector<std::size_t>* lineEnds) {
  std::size_t n = buf.size();
  std::size_t p = 0;
  const Utf8Scan scan = ScanUtf8(buf);
  if (scan.valid && scan.nonAscii) {
    if (buf.starts_with("\xEF\xBB\xBF")) {
      p = 3;
    }
    n = p + Utf8ToCp1251InPlace(buf.data() + p, n - p, kUnmappableByte);
  }
  buf.reserve(n + kSlack);
  buf.resize(n + 1);  // a last line without a line end may grow by its separator
  auto* d = reinterpret_cast<unsigned char*>(buf.data());
  std::size_t w = 0;
  while (p < n) {
    const void* cr = std::memchr(d + p, '\r', n - p);
    const std::size_t end =
        cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - d) : n;
    w = CleanLine<true>(d, p, end, w);
    if (lineEnds != nullptr) {
      lineEnds->push_back(w);
    }
    d[w++] = kSeparator;
    p = end;
    if (p < n) {
      ++p;
      if (p < n && d[p] == '\n') {
        ++p;
      }
    }
  }
  buf.resize(w);
}

// TestText := the cleaned lines of the file. On a failure TestText holds the lines that ended
// before it and InOutError is thrown.
void ReadFileLines(const std::string& path, std::string& TestText,
                   std::vector<std::size_t>* lineEnds) {
  // O_NONBLOCK: opening a named pipe must not wait for a writer. It changes nothing for a
  // regular file.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    throw OpenError(errno, path);
  }
  // Only a regular file has an end to read up to: a pipe may never deliver one, and a device
  // such as /dev/zero would be read until memory runs out. A folder fails at its first read.
  struct stat st;
  if (::fstat(file.get(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw ErrorFromErrno(EINVAL);
  }
  std::string buf;
  const int readError = ReadText(file.get(), buf);
  if (readError != 0) {
    // Keep the lines whose line end was read.
    const std::size_t lastCr = buf.rfind('\r');
    buf.resize(lastCr == std::string::npos ? 0 : lastCr + 1);
  }
  CleanLines(buf, lineEnds);
  TestText = std::move(buf);
  if (readError != 0) {
    throw ErrorFromErrno(readError);
  }
  if (const int closeError = file.Close(); closeError != 0) {
    throw ErrorFromErrno(closeError);
  }
}

void AppendGroups(std::int32_t groups, unsigned char lo, unsigned char hi, RandomSource& random,
                  std::string& TestText) {
  TestText.reserve(static_cast<std::size_t>(groups) * (kGroupLength + 1) + kSlack);
  for (std::int32_t g = 0; g < groups; ++g) {
    for (int i = 0; i < kGroupLength; ++i) {
      TestText += static_cast<char>(random.RandomChar(lo, hi));
    }
    TestText += kSeparator;
  }
}

std::optional<std::string> Generate(const TestTextInputs& in, RandomSource& random,
                                    std::string& TestText, std::int32_t& TextPos,
                                    TestTextLines* lines) {
  std::string().swap(TestText);  // the previous text and its memory are gone
  std::optional<std::string> status;
  const TestTypeInfo* type = FindTestType(in.testType);
  if (type != nullptr && type->Groups()) {
    const std::int32_t groups = ParseGroupCount(in.groupCountText);
    if (groups > 0) {
      AppendGroups(groups, type->lo, type->hi, random, TestText);
      if (lines != nullptr) {
        lines->lineEnds.push_back(TestText.size() - 1);
      }
    }
  } else if (type != nullptr && type->type == kTextFile) {
    if (in.testFileName.empty()) {
      status = kNoFileStatusText;
    } else {
      ReadFileLines(in.testFileName, TestText, lines != nullptr ? &lines->lineEnds : nullptr);
    }
  }
  CompleteTestText(in.preamble, TestText, TextPos);
  if (lines != nullptr && in.preamble && !TestText.empty()) {
    lines->preambleBytes = kPreamble.size();
    for (std::size_t& end : lines->lineEnds) {
      end += kPreamble.size();
    }
  }
  return status;
}

}  // namespace

RandomSource::RandomSource() {
  SeedFromClock();
}

RandomSource::RandomSource(std::uint64_t seed) : engine_(seed) {}

void RandomSource::SeedFromClock() {
  Seed(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void RandomSource::Seed(std::uint64_t seed) {
  engine_.seed(seed);
}

unsigned char RandomSource::RandomChar(unsigned char lo, unsigned char hi) {
  std::uniform_int_distribution<int> draw(lo, hi);
  const int r = draw(engine_);
  return static_cast<unsigned char>(r == 218 ? 220 : r);
}

std::int32_t RandomSource::RandomIndex(std::int32_t count) {
  if (count <= 1) {
    return 0;
  }
  std::uniform_int_distribution<std::int32_t> draw(0, count - 1);
  return draw(engine_);
}

std::int32_t ParseGroupCount(std::string_view text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') {
      return kDefaultGroupCount;
    }
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) {
    return kDefaultGroupCount;
  }
  return value;
}

std::string SqueezeRepeats(std::string_view line) {
  std::string out(line);
  auto* d = reinterpret_cast<unsigned char*>(out.data());
  out.resize(CleanLine<false>(d, 0, out.size(), 0));
  return out;
}

unsigned char UpperCase1251(unsigned char c) {
  return kTables.upper[c];
}

void UpperCase1251(std::string& line) {
  for (char& c : line) {
    c = static_cast<char>(kTables.upper[static_cast<unsigned char>(c)]);
  }
}

std::optional<std::string> GenerateTestText(const TestTextInputs& in, RandomSource& random,
                                            std::string& TestText, std::int32_t& TextPos) {
  return Generate(in, random, TestText, TextPos, nullptr);
}

std::optional<std::string> GenerateTestText(const TestTextInputs& in, RandomSource& random,
                                            std::string& TestText, std::int32_t& TextPos,
                                            TestTextLines& lines) {
  lines = TestTextLines();
  std::optional<std::string> status = Generate(in, random, TestText, TextPos, &lines);
  if (TestText.empty()) {
    lines = TestTextLines();
  }
  return status;
}

void CompleteTestText(bool preamble, std::string& TestText, std::int32_t& TextPos) {
  if (TestText.empty()) {
    return;
  }
  if (preamble) {
    TestText.insert(0, kPreamble);
    TestText += kSeparator;
  }
  TestText += kSeparator;
  TextPos = 1;
}

}  // namespace vardoke::text
