/*
 * Derives backup names from the image path and finds the existing numbered backups by listing the
 * image's folder, with no record kept elsewhere. Choosing the next name and dropping old backups
 * both work from that sorted listing. Nothing here writes a backup; the caller does that with the
 * name it gets.
 */
#include "room/backups.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varnel {

namespace fs = std::filesystem;

namespace {

// NAME.bak without ".bak": numbered backups are this, a dot, the number, ".bak".
std::string Stem(const std::string& imagePath) {
  std::string bak = BackupPath(imagePath);
  // Cuts the four characters of ".bak": game.smc gives game.bak, then game.
  return bak.substr(0, bak.size() - 4);
}

}  // namespace

std::string BackupPath(const std::string& imagePath) {
  fs::path p(imagePath);
  p.replace_extension(".bak");
  if (p == fs::path(imagePath)) p = imagePath + ".bak";  // the image is itself a .bak
  return p.string();
}

std::string NumberedBackupPath(const std::string& imagePath, uint64_t number) {
  return Stem(imagePath) + "." + std::to_string(number) + ".bak";
}

std::vector<uint64_t> NumberedBackups(const std::string& imagePath) {
  const fs::path stem(Stem(imagePath));
  const std::string prefix = stem.filename().string() + ".";
  fs::path folder = stem.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<uint64_t> numbers;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test leaves at least one character for the number, so digits[0] below exists.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".bak") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // Eighteen digits always fit in 64 bits, so stoull cannot overflow. A leading zero is refused
    // because game.02.bak would be rebuilt as game.2.bak.
    if (digits.size() > 18 || digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      continue;
    const uint64_t n = std::stoull(digits);
    if (n >= 2) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::string NextBackupPath(const std::string& imagePath, int keep) {
  std::error_code ec;
  const std::string first = BackupPath(imagePath);
  // symlink_status does not follow links, so even a dangling link counts as taken.
  if (!fs::exists(fs::symlink_status(first, ec))) return first;
  if (keep <= 0) return {};
  const std::vector<uint64_t> numbers = NumberedBackups(imagePath);
  // Gaps are not filled: with 2 and 5 present the next is 6, which keeps number order equal to age
  // order.
  return NumberedBackupPath(imagePath, numbers.empty() ? 2 : numbers.back() + 1);
}

void DropOldBackups(const std::string& imagePath, int keep) {
  const std::vector<uint64_t> numbers = NumberedBackups(imagePath);
  const size_t kept = static_cast<size_t>(std::max(keep, 0));
  std::error_code ec;
  // Adding `kept` to i avoids an unsigned underflow when there are fewer backups than that. With
  // 2, 3, 4, 5 and keep 3, just 2 goes.
  for (size_t i = 0; i + kept < numbers.size(); ++i) fs::remove(NumberedBackupPath(imagePath, numbers[i]), ec);
}

}  // namespace varnel
