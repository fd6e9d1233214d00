// The text form of a registry hive; see registry_hive.h. A line that does not
// parse is skipped and counted, so one damaged line costs only what it held.
// Reading and writing take time in proportion to the text.
#include <algorithm>
#include <cassert>
#include <cstdio>

#include "ascii.h"
#include "registry_hive.h"

namespace plat::internal {
namespace {

constexpr uint32_t kHiveTypeString = 1;  // REG_SZ
constexpr uint32_t kHiveTypeBinary = 3;  // REG_BINARY
constexpr uint32_t kHiveTypeDword = 4;   // REG_DWORD
constexpr std::string_view kHiveBom = "\xEF\xBB\xBF";
// The writer hands its text on in pieces of about this size.
constexpr size_t kHiveWritePieceBytes = size_t{64} << 10;
// How many lines ahead of the one read the parser asks for index slots.
constexpr int kHivePrefetchLines = 32;

// A quoted text with \\ and \" escapes at the start of `text`; consumes it
// and adds what it holds to `out`. `raw` is what stood between the quotes,
// as long as what was added when nothing was escaped.
template <class Out>
bool ReadQuoted(std::string_view& text, Out& out, std::string_view& raw) {
  if (text.empty() || text.front() != '"') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    // The plain characters up to the next quote or escape, taken at once.
    size_t end = i;
    while (end < text.size() && text[end] != '"' && text[end] != '\\') {
      if (static_cast<unsigned char>(text[end]) < 0x20) return false;
      ++end;
    }
    out.insert(out.end(), text.begin() + static_cast<ptrdiff_t>(i), text.begin() + static_cast<ptrdiff_t>(end));
    i = end;
    if (i == text.size()) break;
    if (text[i] == '"') {
      raw = text.substr(1, i - 1);
      text.remove_prefix(i + 1);
      return true;
    }
    if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return false;
    out.push_back(static_cast<typename Out::value_type>(text[++i]));
  }
  return false;  // no closing quote
}

// "01,02,ff": bytes of two (or one) hex digits separated by commas and
// blanks, added to `out`.
bool ReadHexList(std::string_view text, std::vector<uint8_t>& out) {
  text = TrimBlanks(text);
  if (text.empty()) return true;
  while (true) {
    text = TrimBlanks(text);
    size_t digits = 0;
    int value = 0;
    while (digits < text.size() && digits < 3 && HexDigitValue(text[digits]) >= 0) value = value * 16 + HexDigitValue(text[digits++]);
    if (digits == 0 || digits > 2) return false;
    out.push_back(static_cast<uint8_t>(value));
    text = TrimBlanks(text.substr(digits));
    if (text.empty()) return true;
    if (text.front() != ',') return false;
    text.remove_prefix(1);
  }
}

// A value's data after the '=', added to `out`; on failure `out` may hold a
// part of it, which the caller takes back.
bool ReadValueData(std::string_view text, uint32_t& type, std::vector<uint8_t>& out) {
  if (!text.empty() && text.front() == '"') {
    std::string_view raw;
    if (!ReadQuoted(text, out, raw) || !TrimBlanks(text).empty()) return false;
    type = kHiveTypeString;
    out.push_back(0);
    return true;
  }
  if (text.substr(0, 6) == "dword:") {
    const std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t value = 0;
    for (char c : digits) {
      if (HexDigitValue(c) < 0) return false;
      value = value * 16 + static_cast<uint32_t>(HexDigitValue(c));
    }
    type = kHiveTypeDword;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
    return true;
  }
  if (text.substr(0, 4) == "hex:") {
    type = kHiveTypeBinary;
    return ReadHexList(text.substr(4), out);
  }
  if (text.substr(0, 4) == "hex(") {
    const size_t close = text.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    uint32_t value = 0;
    for (char c : text.substr(4, close - 4)) {
      if (HexDigitValue(c) < 0) return false;
      value = value * 16 + static_cast<uint32_t>(HexDigitValue(c));
    }
    type = value;
    return ReadHexList(text.substr(close + 2), out);
  }
  return false;
}

// A string value is written as text when it reads back the same: its data
// ends in the one NUL and holds no other byte below 0x20.
bool IsPlainString(const HiveValueView& value) {
  if (value.type != kHiveTypeString || value.data.empty() || value.data.back() != 0) return false;
  return std::all_of(value.data.begin(), value.data.end() - 1, [](uint8_t byte) { return byte >= 0x20; });
}

class StringSink : public HiveTextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool Write(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace

// Reads the lines of a text into a new hive. Keys and values go first in
// their key's list as they are made, and the lists are turned round once at
// the end: no line walks a list.
class HiveParser {
 public:
  HiveParser(Hive& hive, std::vector<uint8_t> text) : hive_(hive) {
    hive_.text_ = std::move(text);
    // No value's data is longer than its line, so the data never moves.
    hive_.data_.reserve(hive_.text_.size());
  }

  HiveDamage Run() {
    std::string_view text(reinterpret_cast<const char*>(hive_.text_.data()), hive_.text_.size());
    if (text.substr(0, kHiveBom.size()) == kHiveBom) text.remove_prefix(kHiveBom.size());
    ReserveIndexes(text);
    HiveDamage damage;
    size_t line_number = 0;
    HiveKeyId current = kNoHiveKey;  // values before the first section have no key
    // The slot of the first key of a section line some lines ahead is asked
    // for early: in a hive of many keys nearly every search otherwise waits
    // for memory.
    std::string_view ahead = text;
    for (int line = 0; line < kHivePrefetchLines; ++line) PrefetchFirstKey(ahead);
    while (!text.empty()) {
      PrefetchFirstKey(ahead);
      ++line_number;
      const size_t newline = text.find('\n');
      std::string_view line = text.substr(0, newline);
      text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line = TrimBlanks(line);
      if (line.empty() || line.front() == ';') continue;
      bool is_read = false;
      if (line.front() == '[') {
        // A section line that does not parse leaves its values without a
        // key: they are skipped too rather than given to the key before.
        current = ReadSection(line);
        is_read = current != kNoHiveKey;
      } else if (current != kNoHiveKey) {
        is_read = ReadValue(current, line);
      }
      if (!is_read && damage.lines++ == 0) damage.first_line = line_number;
    }
    hive_.ReverseItemLists();
    return damage;
  }

 private:
  // Each section line makes about one key and each other line about one
  // value: the indexes get that much room at once rather than growing, and
  // laying themselves out again, step by step. Neither is more than a
  // quarter of the text's byte count, so the room stays near the text's size.
  void ReserveIndexes(std::string_view text) {
    size_t sections = 0;
    size_t others = 0;
    for (size_t at = 0; at < text.size();) {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      if (at < text.size() && text[at] == '[') {
        ++sections;
      } else if (at < text.size() && (text[at] == '"' || text[at] == '@')) {
        ++others;
      }
      const size_t newline = text.find('\n', at);
      at = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    hive_.key_index_.Reserve(sections);
    hive_.value_index_.Reserve(others);
  }

  // Takes the next line off `ahead` and, when it is a section line, asks for
  // the index slot of its first key.
  void PrefetchFirstKey(std::string_view& ahead) const {
    const size_t newline = ahead.find('\n');
    std::string_view line = ahead.substr(0, newline);
    ahead.remove_prefix(newline == std::string_view::npos ? ahead.size() : newline + 1);
    if (line.size() < 2 || line.front() != '[') return;
    line.remove_prefix(1);
    const std::string_view first = line.substr(0, std::min(line.find('\\'), line.find(']')));
    if (!first.empty()) hive_.key_index_.Prefetch(Hive::HashOf(kHiveRoot, first));
  }

  uint32_t OffsetOf(std::string_view part) const {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(part.data()) - hive_.text_.data());
  }

  // The key a section line names, made with every key above it; kNoHiveKey,
  // with nothing made, for a line that does not parse.
  HiveKeyId ReadSection(std::string_view line) {
    if (line.back() != ']') return kNoHiveKey;
    std::string_view path = line.substr(1, line.size() - 2);
    components_.clear();
    while (!path.empty()) {
      const size_t separator = path.find('\\');
      const std::string_view component = path.substr(0, separator);
      path.remove_prefix(separator == std::string_view::npos ? path.size() : separator + 1);
      if (component.empty()) continue;
      if (!IsValidKeyName(component) || components_.size() == kMaxKeyDepth) return kNoHiveKey;
      components_.push_back(component);
    }
    HiveKeyId key = kHiveRoot;
    size_t at = 0;
    for (; at < components_.size(); ++at) {
      const HiveKeyId found = hive_.FindSubkey(key, components_[at], Hive::HashOf(key, components_[at]));
      if (found == kNoHiveKey) break;
      key = found;
    }
    if (at == components_.size()) return key;
    // Every key from here on is new, and so is its id: no search is needed,
    // and the index slots of all of them are asked for before the first is
    // placed.
    new_hashes_.clear();
    HiveKeyId parent = key;
    for (size_t i = at; i < components_.size(); ++i) {
      new_hashes_.push_back(Hive::HashOf(parent, components_[i]));
      hive_.key_index_.Prefetch(new_hashes_.back());
      parent = hive_.keys_.size() + static_cast<HiveKeyId>(i - at);
    }
    for (size_t i = at; i < components_.size(); ++i) {
      const HiveKeyId made = hive_.NewKey(key, OffsetOf(components_[i]), components_[i].size(), new_hashes_[i - at],
                                          Hive::Place::kFirst);
      assert(made == hive_.keys_.size() - 1);
      key = made;
    }
    return key;
  }

  // A value line: "name" or @, '=', and the value's data.
  bool ReadValue(HiveKeyId key, std::string_view line) {
    const bool is_default = line.front() == '@';
    std::string_view raw_name;
    if (is_default) {
      line.remove_prefix(1);
    } else {
      name_.clear();
      if (!ReadQuoted(line, name_, raw_name)) return false;
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '=') return false;
    const size_t data_at = hive_.data_.size();
    uint32_t type = 0;
    if (!ReadValueData(TrimBlanks(line.substr(1)), type, hive_.data_)) {
      hive_.data_.resize(data_at);
      return false;
    }
    const std::string_view name = is_default ? std::string_view() : std::string_view(name_);
    const uint64_t hash = Hive::HashOf(key, name);
    uint32_t value = hive_.FindValueId(key, name, hash);
    if (value == kNoHiveKey) {
      // A name with escapes is kept apart unescaped; any other stays in the text.
      uint32_t name_at = 0;
      if (name.size() != raw_name.size()) {
        name_at = hive_.KeepName(name);
      } else if (!name.empty()) {
        name_at = OffsetOf(raw_name);
      }
      value = hive_.NewValue(key, name_at, name.size(), hash, Hive::Place::kFirst);
    }
    hive_.values_[value].type = type;
    hive_.values_[value].data_at = static_cast<uint32_t>(data_at);
    hive_.values_[value].data_bytes = static_cast<uint32_t>(hive_.data_.size() - data_at);
    return true;
  }

  Hive& hive_;
  std::vector<std::string_view> components_;
  std::vector<uint64_t> new_hashes_;
  std::string name_;
};

// Writes a hive in order: a key's section and its values, then its subkeys.
// The text goes to the sink in pieces of about kHiveWritePieceBytes, a long
// value's among them, so no copy of the whole text or of one value is made.
class HiveWriter {
 public:
  HiveWriter(const Hive& hive, HiveTextSink& sink) : hive_(hive), sink_(sink) {}

  bool Run() {
    WriteKey(kHiveRoot);
    Flush();
    return !is_refused_;
  }

 private:
  // `path_` holds the key's path. A key gets a section when it holds values
  // or has no subkeys; any other key is made again by the first section
  // below it, so every section stands for a key or value the text must carry
  // and the text grows with the hive, never with the depth of its chains.
  // The root has a section only for its values.
  void WriteKey(HiveKeyId key) {
    if (is_refused_) return;
    const bool is_root = key == kHiveRoot;
    const uint32_t first = hive_.keys_[key].first_item;
    bool has_values = false;
    for (uint32_t item = first; item != Hive::kNoItem && !has_values; item = hive_.NextOf(item)) {
      has_values = (item & Hive::kValueItem) != 0;
    }
    if (has_values || (!is_root && first == Hive::kNoItem)) {
      Put("[");
      Put(path_);
      Put("]\n");
      for (uint32_t item = first; item != Hive::kNoItem; item = hive_.NextOf(item)) {
        if ((item & Hive::kValueItem) != 0) WriteValue(hive_.ViewOf(item & ~Hive::kValueItem));
      }
    }
    const size_t length = path_.size();
    for (uint32_t item = first; item != Hive::kNoItem; item = hive_.NextOf(item)) {
      if ((item & Hive::kValueItem) != 0) continue;
      if (!is_root) path_ += '\\';
      path_ += hive_.KeyName(item);
      WriteKey(item);
      path_.resize(length);
    }
  }

  void WriteValue(const HiveValueView& value) {
    if (value.name.empty()) {
      Put("@");
    } else {
      WriteQuoted(value.name);
    }
    Put("=");
    if (IsPlainString(value)) {
      WriteQuoted(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    } else if (value.type == kHiveTypeDword && value.data.size() == 4) {
      const uint32_t number = value.data[0] | (uint32_t{value.data[1]} << 8) | (uint32_t{value.data[2]} << 16) |
                              (uint32_t{value.data[3]} << 24);
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", number);
      Put(digits);
    } else {
      char digits[16];
      if (value.type == kHiveTypeBinary) {
        Put("hex:");
      } else {
        std::snprintf(digits, sizeof digits, "hex(%x):", value.type);
        Put(digits);
      }
      constexpr char kHexDigits[] = "0123456789abcdef";
      for (size_t i = 0; i < value.data.size(); ++i) {
        if (i != 0) out_ += ',';
        out_ += kHexDigits[value.data[i] >> 4];
        out_ += kHexDigits[value.data[i] & 15];
        if (out_.size() >= kHiveWritePieceBytes) Flush();
      }
    }
    Put("\n");
  }

  void WriteQuoted(std::string_view text) {
    Put("\"");
    while (!text.empty()) {
      size_t special = 0;
      while (special < text.size() && text[special] != '\\' && text[special] != '"') ++special;
      Put(text.substr(0, special));
      if (special == text.size()) break;
      const char escaped[] = {'\\', text[special], 0};
      Put(escaped);
      text.remove_prefix(special + 1);
    }
    Put("\"");
  }

  // Adds to the piece; a long text goes to the sink as it is.
  void Put(std::string_view text) {
    if (text.size() < kHiveWritePieceBytes) {
      out_ += text;
      if (out_.size() >= kHiveWritePieceBytes) Flush();
      return;
    }
    Flush();
    if (!is_refused_) is_refused_ = !sink_.Write(text);
  }

  void Flush() {
    if (!is_refused_ && !out_.empty()) is_refused_ = !sink_.Write(out_);
    out_.clear();
  }

  const Hive& hive_;
  HiveTextSink& sink_;
  std::string path_;
  std::string out_;
  bool is_refused_ = false;
};

bool ParseHive(std::vector<uint8_t> text, Hive& hive, HiveDamage* damage) {
  if (text.size() > kMaxHiveBytes) return false;
  const HiveDamage skipped = HiveParser(hive, std::move(text)).Run();
  if (damage != nullptr) *damage = skipped;
  return true;
}

bool WriteHive(const Hive& hive, HiveTextSink& sink) { return HiveWriter(hive, sink).Run(); }

std::string SerializeHive(const Hive& hive) {
  std::string out;
  StringSink sink(out);
  (void)WriteHive(hive, sink);
  return out;
}

}  // namespace plat::internal
