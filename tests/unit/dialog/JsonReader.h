// A small JSON reader for checking dumps: objects keep their keys in order,
// numbers are doubles, strings take the escapes of the JSON grammar (\u
// escapes below 0x80 only, which is all a dump writes). Malformed input
// gives an error with the offset where reading stopped.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selv::json {

// Parses JSON text into a tree of Value nodes by recursive descent. Read skips blanks and hands
// over to ParseValue, which picks a parser from the first character; arrays and objects call it
// again for their members. They share one cursor, at_, which only moves forward, so a Reader
// serves one Read, into a fresh Value since members are appended. The first failure stops the
// parse, and ErrorOffset then tells where.
struct Value {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Value> array;
  std::vector<std::pair<std::string, Value>> object;

  // The member with the key, or null when there is none.
  const Value* Find(std::string_view key) const {
    // Walks the members in text order, so with a duplicate key the first one wins.
    for (const auto& [k, v] : object)
      if (k == key) return &v;
    return nullptr;
  }
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // True when the whole text is one value (blanks around it allowed).
  bool Read(Value& out) {
    SkipBlanks();
    if (!ParseValue(out)) return false;
    SkipBlanks();
    return at_ == text_.size() || Fail();
  }
  size_t ErrorOffset() const { return error_; }

 private:
  bool Fail() {
    // The innermost parser that meets the error calls this, and the callers of ParseValue just
    // pass false on, so its offset is kept. For {"a":1,} it is 7, where a brace stands instead of
    // a key.
    error_ = at_;
    return false;
  }
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    // Compares before moving, so a misspelt word reports the offset of its first letter; a text
    // that ends early gives a shorter piece and fails too.
    if (text_.substr(at_, w.size()) != w) return Fail();
    at_ += w.size();
    return true;
  }
  bool ParseValue(Value& out) {
    if (at_ >= text_.size()) return Fail();
    const char c = text_[at_];
    if (c == '{') return ParseObject(out);
    if (c == '[') return ParseArray(out);
    if (c == '"') {
      out.type = Value::Type::String;
      return ParseString(out.string);
    }
    if (c == 't' || c == 'f') {
      out.type = Value::Type::Bool;
      out.boolean = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out.type = Value::Type::Null;
      return Word("null");
    }
    return ParseNumber(out);
  }
  bool ParseNumber(Value& out) {
    const size_t start = at_;
    Take('-');
    size_t digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++digits;
    if (digits == 0) return Fail();
    if (Take('.')) {
      size_t fraction = 0;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_, ++fraction;
      if (fraction == 0) return Fail();
    }
    out.type = Value::Type::Number;
    // strtod needs a terminated string, which a view doesn't promise, hence the copy of just the
    // checked characters.
    out.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }
  bool ParseString(std::string& out) {
    if (!Take('"')) return Fail();
    out.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Through unsigned char, because bytes from 0x80 up would be negative where char is signed
      // and be taken for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail();
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return Fail();
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return Fail();
          const std::string hex(text_.substr(at_, 4));
          char* end = nullptr;
          const long code = std::strtol(hex.c_str(), &end, 16);
          // end must lie past all four characters: 00g1 stops strtol after two and fails. Codes
          // from 0x80 up would need more than one byte in UTF-8.
          if (end != hex.c_str() + 4 || code >= 0x80) return Fail();
          out += static_cast<char>(code);
          at_ += 4;
          break;
        }
        default:
          return Fail();
      }
    }
    return Fail();
  }
  bool ParseArray(Value& out) {
    out.type = Value::Type::Array;
    Take('[');
    SkipBlanks();
    // The empty array is settled here, since the loop wants a value each time round; that is also
    // why [1,] fails, at offset 3.
    if (Take(']')) return true;
    for (;;) {
      SkipBlanks();
      Value v;
      if (!ParseValue(v)) return false;
      out.array.push_back(std::move(v));
      SkipBlanks();
      if (Take(']')) return true;
      if (!Take(',')) return Fail();
    }
  }
  bool ParseObject(Value& out) {
    out.type = Value::Type::Object;
    Take('{');
    SkipBlanks();
    if (Take('}')) return true;
    for (;;) {
      SkipBlanks();
      std::string key;
      if (!ParseString(key)) return false;
      SkipBlanks();
      if (!Take(':')) return Fail();
      SkipBlanks();
      Value v;
      if (!ParseValue(v)) return false;
      out.object.emplace_back(std::move(key), std::move(v));
      SkipBlanks();
      if (Take('}')) return true;
      if (!Take(',')) return Fail();
    }
  }

  // A view, so the caller's text must outlive the Reader.
  std::string_view text_;
  size_t at_ = 0;
  size_t error_ = 0;
};

}  // namespace selv::json
