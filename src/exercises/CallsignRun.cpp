#include "exercises/CallsignRun.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace vardoke::exercises {

std::int32_t NextRunSpeed(std::int32_t wpm, bool right) {
  return std::clamp(wpm + (right ? kRunStepWpm : -kRunStepWpm), kRunMinWpm, kRunMaxWpm);
}

std::int32_t CallPoints(std::int32_t wpm, bool right, std::int32_t repeats) {
  if (!right) {
    return 0;
  }
  std::int32_t points = wpm;
  for (std::int32_t i = 0; i < repeats && points > 0; ++i) {
    points /= 2;
  }
  return points;
}

std::string NormalizedCopy(std::string_view copy) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!copy.empty() && space(copy.front())) {
    copy.remove_prefix(1);
  }
  while (!copy.empty() && space(copy.back())) {
    copy.remove_suffix(1);
  }
  std::string normalized(copy);
  for (char& c : normalized) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return normalized;
}

std::int32_t CopyErrors(std::string_view call, std::string_view copy) {
  const std::string a = NormalizedCopy(call);
  const std::string b = NormalizedCopy(copy);
  std::vector<std::int32_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::int32_t diagonal = row[0];
    row[0] = static_cast<std::int32_t>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::int32_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

CallsignRun::CallsignRun(std::uint64_t seed, std::int32_t startWpm, std::int32_t calls)
    : seed_(seed), startWpm_(std::clamp(startWpm, kRunMinWpm, kRunMaxWpm)), wpm_(startWpm_) {
  text::RandomSource random(seed);
  for (std::int32_t i = 0; i < calls; ++i) {
    calls_.push_back(RandomCallsign(Countries(), random).text);
  }
}

const std::string& CallsignRun::CurrentCall() const {
  static const std::string kNone;
  return Finished() ? kNone : calls_[results_.size()];
}

void CallsignRun::Repeat() {
  if (!Finished()) {
    ++repeats_;
  }
}

const CallResult& CallsignRun::Answer(std::string_view copy) {
  if (Finished()) {
    static const CallResult kNone;
    return results_.empty() ? kNone : results_.back();
  }
  CallResult result;
  result.call = CurrentCall();
  result.copied = NormalizedCopy(copy);
  result.wpm = wpm_;
  result.repeats = repeats_;
  result.errors = CopyErrors(result.call, result.copied);
  result.points = CallPoints(wpm_, result.Right(), repeats_);
  topWpm_ = std::max(topWpm_, result.Right() ? wpm_ : topWpm_);
  score_ += result.points;
  wpm_ = NextRunSpeed(wpm_, result.Right());
  repeats_ = 0;
  results_.push_back(std::move(result));
  return results_.back();
}

std::int32_t CallsignRun::CallsRight() const {
  return static_cast<std::int32_t>(std::count_if(results_.begin(), results_.end(),
                                                 [](const CallResult& r) { return r.Right(); }));
}

}  // namespace vardoke::exercises
