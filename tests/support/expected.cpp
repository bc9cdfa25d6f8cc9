/*
 * Loads expected results from JSON, overlays the ones stated here in code, and finds the record
 * for a level. load_expected feeds the text to a small scanner that keeps one position and moves
 * forward through it; the scanner's callbacks fill one record and push it when its object ends.
 * load_sample_expectations then swaps in the records listed here for files of the same name. The
 * triangle counter stands apart and works on .smd text.
 */
#include "support/expected.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <variant>

namespace quarvel::test {

namespace {

// A JSON scalar as the expected results use them.
using Scalar = std::variant<std::nullptr_t, bool, double, std::string>;

// Reads a JSON array of objects whose values are scalars; nothing deeper.
class FlatJsonScanner {
 public:
  // Holds only a view, so the text must outlive the scanner.
  explicit FlatJsonScanner(std::string_view text) : s_(text) {}

  // Calls on_field for each key in text order and on_object_end after each object, even an empty
  // one. An empty array calls neither.
  template <class OnField, class OnObjectEnd>
  void scan_array(OnField&& on_field, OnObjectEnd&& on_object_end) {
    expect('[');
    if (peek() == ']') {
      ++i_;
      return;
    }
    while (true) {
      // After a comma another object must follow, so [{},] fails at the bracket.
      scan_object(on_field);
      on_object_end();
      const char c = take();
      if (c == ']') break;
      if (c != ',') fail("',' or ']' expected");
    }
    skip_space();
    if (i_ != s_.size()) fail("text after the array");
  }

 private:
  template <class OnField>
  void scan_object(OnField& on_field) {
    expect('{');
    if (peek() == '}') {
      ++i_;
      return;
    }
    while (true) {
      skip_space();
      std::string key = scan_string();
      expect(':');
      // Keys are not checked for repeats: a repeated key calls on_field again, with its later
      // value.
      on_field(key, scan_scalar());
      const char c = take();
      if (c == '}') return;
      if (c != ',') fail("',' or '}' expected");
    }
  }

  Scalar scan_scalar() {
    // peek() moves past blanks, so the literals and numbers below are matched right at i_. A
    // nested array or object begins with no accepted character and ends in "value expected".
    const char c = peek();
    if (c == '"') return scan_string();
    if (s_.substr(i_).starts_with("null")) return i_ += 4, Scalar{nullptr};
    if (s_.substr(i_).starts_with("true")) return i_ += 4, Scalar{true};
    if (s_.substr(i_).starts_with("false")) return i_ += 5, Scalar{false};
    const std::size_t start = i_;
    while (i_ < s_.size() &&
           std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos)
      ++i_;
    if (start == i_) fail("value expected");
    // strtod needs a terminated string, which a slice of the view is not, hence the copy.
    return std::strtod(std::string(s_.substr(start, i_ - start)).c_str(), nullptr);
  }

  std::string scan_string() {
    expect('"');
    std::string out;
    while (true) {
      // Characters are read by index here and not through take(), which would drop blanks inside
      // the string.
      if (i_ >= s_.size()) fail("unterminated string");
      const char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) fail("unterminated escape");
      const char e = s_[i_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          append_utf8(out, scan_code_point());
          break;
        default:
          out += e;
          break;  // \" \\ \/
      }
    }
  }

  unsigned scan_code_point() {
    unsigned cp = hex4();
    // A surrogate pair stands for one code point beyond the first plane.
    if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_).starts_with("\\u")) {
      i_ += 2;
      const unsigned low = hex4();
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    return cp;
  }

  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("short \\u escape");
    const unsigned v =
        static_cast<unsigned>(std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16));
    i_ += 4;
    return v;
  }

  // The leading byte tells the length and each following byte carries six bits: U+00E9 becomes C3
  // A9.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  void skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }
  // Skips blanks first and returns '\0' at the end of the text, which no caller accepts, so input
  // that is cut short ends in fail().
  char peek() {
    skip_space();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  char take() {
    const char c = peek();
    if (i_ < s_.size()) ++i_;
    return c;
  }
  void expect(char c) {
    if (take() != c) fail(std::string("'") + c + "' expected");
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("expected.json: " + what + " at byte " + std::to_string(i_));
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// null and values of other types both give nothing.
std::optional<std::string> optional_text(const Scalar& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

}  // namespace

std::vector<ExpectedResult> load_expected(const std::filesystem::path& json_file) {
  std::ifstream in(json_file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + json_file.string());
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  std::vector<ExpectedResult> all;
  ExpectedResult current;
  FlatJsonScanner scanner(text);
  scanner.scan_array(
      [&](const std::string& key, const Scalar& value) {
        // Null unless the value is a number, so "triangles": null leaves the field empty. Keys not
        // named below are ignored.
        const auto* number = std::get_if<double>(&value);
        if (key == "file")
          current.file = optional_text(value).value_or("");
        else if (key == "status" && number)
          current.status = static_cast<int>(*number);
        else if (key == "triangles" && number)
          current.triangles = static_cast<long long>(*number);
        else if (key == "last")
          current.last = optional_text(value).value_or("");
        else if (key == "smd_sha256")
          current.smd_sha256 = optional_text(value);
        else if (key == "qc_sha256")
          current.qc_sha256 = optional_text(value);
      },
      [&] {
        // The next record starts afresh, or a field absent from its object would keep this one's
        // value.
        all.push_back(std::move(current));
        current = ExpectedResult{};
      });
  return all;
}

const std::vector<ExpectedResult>& levels_read_since_listed() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<ExpectedResult> records = [] {
    // At 12 triangles a brush, 72 brushes give 864, 28 give 336 and six boxes give 72.
    const std::pair<const char*, long long> figures[] = {
        // The same scene as sledgeformats_22.rmf, saved by older editors.
        {"rmf/sledgeformats_08.rmf", 36},
        {"rmf/sledgeformats_09.rmf", 36},
        {"rmf/sledgeformats_14.rmf", 36},
        {"rmf/sledgeformats_16.rmf", 36},
        {"rmf/sledgeformats_18.rmf", 36},
        {"rmf/sledgeformats_08_visgroups.rmf", 12},
        {"rmf/sledgeformats_test-cube-1.6.rmf", 12},
        // Bare brushes: 72 and 28 of them.
        {"map/trenchbroom_curvetut-crash.map", 864},
        {"map/trenchbroom_weirdcurvemerge.map", 336},
        // Standard lines: six boxes; and a "skip" box beside one in Valve lines.
        {"map/ericw_hl_light_black.map", 72},
        {"map/trenchbroom_mixedFormats.map", 12},
    };
    std::vector<ExpectedResult> out;
    for (const auto& [file, triangles] : figures) {
      // status keeps its default of 0: these conversions are expected to succeed.
      ExpectedResult r;
      r.file = file;
      r.triangles = triangles;
      out.push_back(std::move(r));
    }
    return out;
  }();
  return records;
}

std::vector<ExpectedResult> load_sample_expectations(const std::filesystem::path& json_file) {
  std::vector<ExpectedResult> all = load_expected(json_file);
  // Replaces the whole record, hashes included, so these files end up with none. A listed name
  // that is absent from the JSON is not added.
  for (ExpectedResult& record : all)
    if (const auto now = find_expected(levels_read_since_listed(), record.file)) record = *now;
  return all;
}

std::optional<ExpectedResult> find_expected(const std::vector<ExpectedResult>& all,
                                            std::string_view file) {
  // Returns a copy of the first match, independent of the vector's lifetime.
  for (const auto& record : all)
    if (record.file == file) return record;
  return std::nullopt;
}

long long smd_triangle_count(std::string_view smd_text) {
  long long lines_in_block = 0;
  bool in_block = false;
  std::size_t pos = 0;
  while (pos < smd_text.size()) {
    std::size_t end = smd_text.find('\n', pos);
    if (end == std::string_view::npos) end = smd_text.size();
    std::string_view line = smd_text.substr(pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    pos = end + 1;
    if (!in_block) {
      // "end" lines of earlier sections are passed over, since they count only inside the block.
      in_block = line == "triangles";
      continue;
    }
    // Four lines make a triangle, its texture and three corners: 8 lines give 2, none give 0.
    if (line == "end") return lines_in_block / 4;
    ++lines_in_block;
  }
  // Also reached when the block is never closed.
  return -1;
}

}  // namespace quarvel::test
